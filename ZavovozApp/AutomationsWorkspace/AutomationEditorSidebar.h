#pragma once
// The panel beside the builder's flow while the trigger or a step is open: a title ("Trigger",
// "Action N", "Add action"), a close button, and the editor of what is open, which hands its
// drafts to the builder and saves nothing. The editor is built anew when another step opens
// or after a discard, and otherwise keeps its state; the step editor's test state follows the
// builder. Owned by its Qt parent; main thread.

#include "AutomationEditor/AutomationActionFormSection.h"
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
class SpreadsheetStore;

class AutomationEditorSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 360;
    static constexpr int headerHeight = 52;

    using TriggerDraftChange
        = std::function<void(const AutomationTrigger& trigger, const std::optional<AutomationSchedule>& schedule)>;
    // Makes the trigger's editor for the automation; it reports its drafts through the change.
    using TriggerEditorFactory = std::function<QWidget*(
        SpreadsheetStore& store, const Automation& automation, TriggerDraftChange onDraftChange, QWidget* parent)>;

    // The trigger's editor of this build: its summary, read-only.
    static QWidget* triggerSummary(
        SpreadsheetStore& store, const Automation& automation, TriggerDraftChange onDraftChange, QWidget* parent);

    AutomationEditorSidebar(SpreadsheetStore& store, AutomationBuilderState& state, ActionFormStore& actionForms,
        std::function<void()> onClose, TriggerEditorFactory triggerEditor = triggerSummary, QWidget* parent = nullptr);

    // Follows the builder's state: a new title, a new editor when the content changed.
    void refresh();

    SheetLabel* titleLabel() const { return m_title; }
    SheetButton* closeButton() const { return m_close; }
    // The step editor shown, if any.
    AutomationActionFormSection* actionForm() const { return m_actionForm; }
    QWidget* content() const { return m_content; }
    const QString& contentKey() const { return m_contentKey; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeContent();

    SpreadsheetStore& m_store;
    AutomationBuilderState& m_state;
    ActionFormStore& m_actionForms;
    TriggerEditorFactory m_triggerEditor;
    SheetLabel* m_title;
    SheetButton* m_close;
    QScrollArea* m_scroll;
    QPointer<QWidget> m_content;
    QPointer<AutomationActionFormSection> m_actionForm;
    QString m_contentKey;
};

} // namespace zavovoz
