#include "AutomationEditor/AutomationTriggerKindChoiceList.h"

#include "AutomationEditor/AutomationSidebarSection.h"
#include "AutomationEditor/TriggerFormModel.h"
#include "DesignSystem/Rows/SheetChoiceRow.h"

#include <QVBoxLayout>

namespace zavovoz {

AutomationTriggerKindChoiceList::AutomationTriggerKindChoiceList(
    const QList<AutomationTriggerKind>& triggerKinds, QWidget* parent)
    : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    for (const AutomationTriggerKind kind : triggerKinds) {
        SheetChoiceRow* row
            = makeAutomationChoiceRow(shortTitle(kind), TriggerFormModel::choiceSubtitle(kind), systemImage(kind));
        row->setObjectName(QStringLiteral("trigger-form-choice-") + rawValue(kind));
        connect(row, &SheetChoiceRow::clicked, this, [this, kind] { emit selectKind(kind); });
        stack->addWidget(row);
        m_rows.append(row);
    }
}

} // namespace zavovoz
