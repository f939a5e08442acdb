#pragma once
// The form that edits one step of an automation in the builder's sidebar, drawn from its
// ActionFormModel: the kind chooser of a new step, or the summary card, "Action details",
// "Configuration" of the kind and the inline test. It is rebuilt from the model after every
// change that alters what it shows (hover alone does not) and whenever the store's answers may
// have changed, so a table added or renamed elsewhere shows up. Owned by its Qt parent; main
// thread.

#include "AutomationEditor/ActionFormModel.h"
#include "AutomationEditor/AutomationAppConnectionViews.h"
#include "AutomationEditor/AutomationSectionChrome.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace zavovoz {

class AutomationDialogSummaryCard;
class AutomationRedditSubredditList;
class EasedProgress;

class AutomationActionFormSection : public QWidget {
    Q_OBJECT
public:
    AutomationActionFormSection(ActionFormStore& store, const Automation& automation,
        const std::optional<QUuid>& actionID, AutomationSectionChrome chrome, ActionFormHost host,
        QWidget* parent = nullptr);

    ActionFormModel& model() const { return *m_model; }
    bool showsSectionChrome() const { return m_showsSectionChrome; }
    // The host's test inputs.
    void setTesting(bool testing) { m_model->setTesting(testing); }
    void setTestReport(const std::optional<AutomationActionTestReport>& report) { m_model->setTestReport(report); }
    void setTestsDraftConfiguration(bool value) { m_model->setTestsDraftConfiguration(value); }

    // The tooltip of every control that is shown but not built yet.
    static QString notAvailableReason();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What a rebuild depends on: the state without its hover flags and the test inputs.
    struct Shown {
        ActionFormState state;
        bool isTesting = false;
        std::optional<AutomationActionTestReport> report;
        bool testsDraftConfiguration = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    Shown shown() const;
    // `always`: also when the form's own state is as it was built (the store changed under it).
    enum class Rebuild { whenShownChanges, always };
    void scheduleRebuild(Rebuild when = Rebuild::whenShownChanges);
    void rebuild();
    // A write from a text control: the draft published, but the controls kept (a rebuild would
    // take the caret and the focus away); only the summary and the test button follow.
    void writeInPlace(const std::function<void(ActionFormState&)>& change);
    QWidget* templateEditor(const QString& title, QString ActionFormState::*text, bool showsInsertMenus,
        const std::optional<QString>& placeholder);

    QWidget* actionTypeSection();
    QWidget* kindChooser();
    QWidget* actionTypeDropdown();
    QWidget* configurationSection();
    QWidget* updateFieldTargetSection();
    QWidget* createRecordSection();
    QWidget* httpRequestSection();
    // The rows of one of the request's lists (AutomationDraftHTTPRowsView::List).
    template <class Element> QWidget* httpRows(int list, QList<Element> ActionFormState::*member);
    QWidget* appSection();
    QWidget* appConnectionSetup();
    QWidget* appConnectionMenu();
    QWidget* targetTableDropdown();
    QWidget* testSection();
    QWidget* testResponseSection();

    ActionFormModel* m_model;
    const bool m_showsSectionChrome;
    QVBoxLayout* m_stack;
    QWidget* m_content = nullptr;
    QPointer<AutomationDialogSummaryCard> m_summaryCard;
    QPointer<QWidget> m_testFooter;
    std::optional<Shown> m_built;
    bool m_rebuildPending = false;
    bool m_rebuildAlways = false;
    // What the PostHog setup learnt of the saved credentials while it keeps showing.
    AutomationPostHogConnectionView::Memory m_postHogSetupMemory;
    // What the request inputs keep while they keep showing: whether "Advanced" is open (for
    // the request it was opened in) and the subreddit list with what it loaded.
    bool m_advancedExpanded = false;
    QString m_advancedActionID;
    QPointer<AutomationRedditSubredditList> m_subredditList;
    bool m_builtAppInputs = false;
    bool m_builtSubredditField = false;
    // The Reddit connection setup was built by the last rebuild, and it showed before it.
    bool m_builtRedditSetup = false;
    bool m_redditSetupOnScreen = false;
    // How far the test's response is open: it outlives the rebuilds, so an opening or shutting
    // goes on through them. Whether the last rebuild and the one before showed the response.
    EasedProgress* m_testResponseReveal;
    bool m_builtTestResponse = false;
    bool m_testResponseWasBuilt = false;
};

} // namespace zavovoz
