#include "AutomationEditor/ValuePicker/AutomationValuePickerSelection.h"

#include "Automation/AutomationTemplateRenderer.h"

namespace zavovoz {

AutomationValuePickerSelection AutomationValuePickerSelection::field(const QUuid& fieldID)
{
    AutomationValuePickerSelection selection;
    selection.m_kind = Kind::field;
    selection.m_fieldID = fieldID;
    return selection;
}

AutomationValuePickerSelection AutomationValuePickerSelection::triggerOutput(
    const AutomationTriggerOutputOption& option, const std::optional<AutomationJSONPath>& path)
{
    AutomationValuePickerSelection selection;
    selection.m_kind = Kind::triggerOutput;
    selection.m_triggerOption = option;
    selection.m_path = path;
    return selection;
}

AutomationValuePickerSelection AutomationValuePickerSelection::actionOutput(
    const AutomationActionOutputOption& option, const std::optional<AutomationJSONPath>& path)
{
    AutomationValuePickerSelection selection;
    selection.m_kind = Kind::actionOutput;
    selection.m_actionOption = option;
    selection.m_path = path;
    return selection;
}

QString AutomationValuePickerSelection::templateToken() const
{
    switch (m_kind) {
    case Kind::field:
        return AutomationTemplateRenderer::fieldToken(m_fieldID);
    case Kind::triggerOutput:
        return AutomationTemplateRenderer::webhookPayloadToken(m_path);
    case Kind::actionOutput:
        return AutomationTemplateRenderer::stepOutputToken(m_actionOption.actionID, m_path);
    }
    return QString();
}

} // namespace zavovoz
