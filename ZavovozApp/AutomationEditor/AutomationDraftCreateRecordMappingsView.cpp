#include "AutomationEditor/AutomationDraftCreateRecordMappingsView.h"

#include "AutomationEditor/AutomationDraftRowParts.h"
#include "AutomationEditor/AutomationDropdownField.h"
#include "AutomationEditor/TemplateEditor/AutomationTemplateTextEditor.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/SheetButton.h"
#include "Support/UuidText.h"

#include <QVBoxLayout>
#include <utility>

namespace zavovoz {

AutomationDraftCreateRecordMappingsView::AutomationDraftCreateRecordMappingsView(
    const QList<AutomationCreateRecordFieldMapping>& mappings, const QList<LinkedRecordFieldOption>& targetFieldOptions,
    const AutomationTemplateTokenSources& sources, const std::optional<QUuid>& targetTableID,
    AutomationDraftMappingActions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("create-record-mappings"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(
        AutomationDraftRowParts::titleLine(QStringLiteral("Field values"), QStringLiteral("Add field"), 560, &m_add));
    m_add->setEnabled(targetTableID.has_value());
    connect(m_add, &SheetButton::clicked, this, [this] {
        if (m_actions.add)
            m_actions.add();
    });
    if (targetTableID && targetFieldOptions.isEmpty()) {
        auto* hint = new SheetInlineHint(QStringLiteral("This table does not have an editable field for new records."),
            SheetInlineHint::Tone::warning);
        hint->setObjectName(QStringLiteral("action-form-hint"));
        stack->addWidget(hint);
    }
    const QList<AutomationDropdownOption> options
        = AutomationDropdownField::fieldOptions(QStringLiteral("Choose field"), targetFieldOptions);
    for (const AutomationCreateRecordFieldMapping& mapping : mappings) {
        const QUuid id = mapping.id;
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("draft-row-") + UuidText::format(id));
        auto* rowStack = new QVBoxLayout(row);
        rowStack->setContentsMargins(0, 0, 0, 0);
        rowStack->setSpacing(12);
        auto* field
            = new AutomationDropdownField(QStringLiteral("Target field"), options, mapping.targetFieldID, 360, false);
        field->setObjectName(QStringLiteral("mapping-target-field"));
        connect(field, &AutomationDropdownField::selected, this, [this, id](const std::optional<QUuid>& value) {
            if (m_actions.setTargetField)
                m_actions.setTargetField(id, value);
        });
        rowStack->addWidget(field);
        AutomationTemplateTextEditor* editor = nullptr;
        rowStack->addWidget(AutomationDraftRowParts::valueField(
            QStringLiteral("Value"), mapping.valueTemplate,
            [this, id](const QString& text) {
                if (m_actions.setValue)
                    m_actions.setValue(id, text);
            },
            sources, QStringLiteral("Value"), &editor));
        rowStack->addWidget(
            AutomationDraftRowParts::actionLine(sources, editor, QStringLiteral("Remove field"), [this, id] {
                if (m_actions.remove)
                    m_actions.remove(id);
            }));
        m_rows.append(row);
        stack->addWidget(row);
    }
}

} // namespace zavovoz
