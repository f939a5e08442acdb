#pragma once
// The panel beside the builder's flow while the trigger or a step is open: a title ("Trigger",
// "Action N", "Add action"), a close button, and the editor of what is open (the trigger form
// or the step form), which hands its drafts to the builder and saves nothing. The editor is
// built anew when another step opens, when the panel opens again or after a discard, and
// otherwise keeps its state; the trigger form is given the builder's draft as it changes, and
// the step form's test state follows the builder. A draft the trigger form still holds back is
// handed over before the builder saves, closes the panel or replaces the form; one that
// arrives after a discard or for another automation is dropped. Owned by its Qt parent; main
// thread.

#include "AutomationEditor/AutomationActionFormSection.h"
#include "AutomationEditor/AutomationTriggerFormSection.h"
#include "Model/Automation/Automation.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace zavovoz {

class ActionFormStore;
class AutomationBuilderState;
class SheetButton;
class SheetLabel;

class AutomationEditorSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 360;
    static constexpr int headerHeight = 52;

    AutomationEditorSidebar(AutomationBuilderState& state, ActionFormStore& actionForms, TriggerFormStore& triggerForms,
        std::function<void()> onClose, QWidget* parent = nullptr);

    // Follows the builder's state: a new title, a new editor when the content changed.
    void refresh();

    SheetLabel* titleLabel() const { return m_title; }
    SheetButton* closeButton() const { return m_close; }
    // The step editor shown, if any.
    AutomationActionFormSection* actionForm() const { return m_actionForm; }
    // The trigger form shown, if any.
    AutomationTriggerFormSection* triggerForm() const { return m_triggerForm; }
    // Hands over at once the trigger draft still waiting to be published.
    void flushTriggerForm();
    QWidget* content() const { return m_content; }
    const QString& contentKey() const { return m_contentKey; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeContent();
    AutomationTriggerFormSection* makeTriggerForm(const Automation& automation);

    AutomationBuilderState& m_state;
    ActionFormStore& m_actionForms;
    TriggerFormStore& m_triggerForms;
    SheetLabel* m_title;
    SheetButton* m_close;
    QScrollArea* m_scroll;
    QPointer<QWidget> m_content;
    QPointer<AutomationActionFormSection> m_actionForm;
    QPointer<AutomationTriggerFormSection> m_triggerForm;
    QString m_contentKey;
};

} // namespace zavovoz
