#include "Automation/AutomationAppConnector.h"

#include "Support/TextServices.h"

namespace zavovoz {

std::optional<QString> AutomationAppConnector::previewLine(
    const AutomationAppInputFieldDefinition& field, const QHash<QString, QString>& inputValues)
{
    const QString value = TextServices::trimmed(inputValues.value(field.id));
    if (value.isEmpty() && field.isAdvanced)
        return std::nullopt;
    return field.label + QStringLiteral(": ") + (value.isEmpty() ? QStringLiteral("(empty)") : value);
}

} // namespace zavovoz
