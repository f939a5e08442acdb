#include "Workspace/ZadProjectFlowValues.h"

namespace zavovoz {

QString zadClarificationLine(const ZadClarificationAnswer& answer)
{
    QString choice = answer.selectedOptionKey;
    for (const ZavovozCloudZadIntakeOption& option : answer.question.options) {
        if (option.key == answer.selectedOptionKey) {
            choice = option.label;
            break;
        }
    }
    QString line = QStringLiteral("- ") + answer.question.prompt + QLatin1Char(' ') + choice;
    if (!answer.freeText.isEmpty())
        line += QStringLiteral(" (") + answer.freeText + QLatin1Char(')');
    return line;
}

} // namespace zavovoz
