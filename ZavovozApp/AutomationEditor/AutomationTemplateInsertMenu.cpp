#include "AutomationEditor/AutomationTemplateInsertMenu.h"

#include <QHBoxLayout>

namespace zavovoz {

AutomationTemplateInsertMenu::AutomationTemplateInsertMenu(
    const AutomationTemplateTokenSources& sources, LabelPresentation presentation, QWidget* parent)
    : QWidget(parent)
    , m_picker(new AutomationValuePickerButton(sources, presentation))
{
    setObjectName(QStringLiteral("template-insert-menu"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_picker);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (!m_picker->button()) {
        hide();
        return;
    }
    connect(m_picker, &AutomationValuePickerButton::selected, this, [this](const AutomationValuePickerSelection& s) {
        switch (s.kind()) {
        case AutomationValuePickerSelection::Kind::field:
            emit appendField(s.fieldID());
            return;
        case AutomationValuePickerSelection::Kind::triggerOutput:
            emit appendTriggerOutput(s.triggerOption(), s.path());
            return;
        case AutomationValuePickerSelection::Kind::actionOutput:
            emit appendActionOutput(s.actionOption(), s.path());
            return;
        }
    });
}

QString AutomationTemplateInsertMenu::tokenForField(const QUuid& fieldID)
{
    return AutomationValuePickerSelection::field(fieldID).templateToken();
}

QString AutomationTemplateInsertMenu::tokenForTriggerOutput(
    const AutomationTriggerOutputOption& option, const std::optional<AutomationJSONPath>& path)
{
    return AutomationValuePickerSelection::triggerOutput(option, path).templateToken();
}

QString AutomationTemplateInsertMenu::tokenForActionOutput(
    const AutomationActionOutputOption& option, const std::optional<AutomationJSONPath>& path)
{
    return AutomationValuePickerSelection::actionOutput(option, path).templateToken();
}

} // namespace zavovoz
