#pragma once
// The action form without its drawing: it copies one step of an automation into its form state
// once, derives what the sections show from that state, and hands the whole step to its host
// after every change that alters it (never while no kind was chosen). It never writes to the
// project: the host keeps the draft, saves it and runs tests. An app step's connection status
// is loaded in the background and counts only for the selection it was asked for.
// Owned by its view; main thread.

#include "AutomationEditor/ActionFormState.h"
#include "AutomationEditor/ActionFormStore.h"
#include "AutomationEditor/AutomationTemplateTokenSources.h"
#include "Model/Automation/AutomationActionOutputOption.h"
#include "Model/Automation/AutomationActionTestReport.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zavovoz {

// What the host gives the form besides the automation and the step.
struct ActionFormHost {
    std::function<bool(const AutomationAction&)> canTestAction; // absent: every draft may be tested
    std::function<void(const AutomationAction&)> onDraftChange;
    std::function<void(const AutomationAction&)> onTestAction; // absent: no test can be run
};

// One row of the kind chooser.
struct ActionKindChoice {
    AutomationActionKind kind;
    QString title;
    QString subtitle;
    QString systemImage;
};

class ActionFormModel : public QObject {
    Q_OBJECT
public:
    // How the inline test's status word is coloured.
    enum class TestStatusTone { secondary, failure, success };

    // The state is set up from the step of `actionID` (a fresh step when absent or unknown).
    ActionFormModel(ActionFormStore& store, const Automation& automation, const std::optional<QUuid>& actionID,
        ActionFormHost host, QObject* parent = nullptr);

    ActionFormStore& store() const { return m_store; }
    const Automation& automation() const { return m_automation; }
    const std::optional<QUuid>& actionID() const { return m_actionID; }
    const ActionFormState& state() const { return m_state; }

    // --- the host's test inputs ---
    bool isTesting() const { return m_isTesting; }
    // Starting a test opens the response section.
    void setTesting(bool testing);
    const std::optional<AutomationActionTestReport>& testReport() const { return m_testReport; }
    // A new report opens the response section, a cleared one closes it.
    void setTestReport(const std::optional<AutomationActionTestReport>& report);
    bool testsDraftConfiguration() const { return m_testsDraftConfiguration; }
    void setTestsDraftConfiguration(bool value);

    // --- the draft ---
    // The form appeared: publishes the draft when a kind was chosen, loads the connection status.
    void appear();
    AutomationAction draftAction() const;
    void publishDraftIfChosen();
    // A binding's write: the change, then one published draft if the draft changed.
    void update(const std::function<void(ActionFormState&)>& change);

    // --- derived values ---
    QList<AutomationActionOutputOption> earlierStepOutputOptions() const;
    // The trigger table's fields, the webhook payload and the earlier steps' outputs.
    AutomationTemplateTokenSources templateTokenSources() const;
    bool isUnavailableForWebhookTrigger() const;
    QString currentAppConnectionStatusKey() const;
    QString appConnectionTaskID() const;
    bool isAppConnectionReady() const;
    bool showsAppConnectionSetup() const;
    bool showsTestFooter() const;
    bool needsTargetRecordLink() const;
    void stopEditingAppConnection();
    // Reads the saved status of the current app selection from the store's runtime.
    void refreshAppConnectionStatus();
    // Runs again whenever appConnectionTaskID changes; a late answer for another selection
    // leaves the connection flags alone.
    void loadAppConnectionStatus();

    // --- the app step ---
    // The catalogue's editor apps; a step's app they leave out (PostHog) first.
    QList<AutomationAppDefinition> availableApps() const;
    // The app's requests; a legacy request of the step first.
    QList<AutomationAppActionDefinition> appActionOptions() const;
    // Another app: its defaults, none of the old inputs; the same app changes nothing.
    void selectApp(const QString& appID);
    // Another request of the app: its defaults under the kept inputs.
    void selectAppAction(const QString& actionID);
    void beginEditingAppConnection();
    // A setup saved: the current selection counts as connected.
    void appConnectionSaved();

    // --- choosing a kind ---
    QList<AutomationActionKind> availableActionKinds() const;
    static ActionKindChoice kindChoice(AutomationActionKind kind);
    // A chooser row: the kind applied and the draft published at once.
    void chooseKind(AutomationActionKind kind);
    void applyKind(AutomationActionKind kind);
    bool isEarlierStepResponseToken() const;

    // --- kind defaults and target table ---
    QString defaultValueTemplate(AutomationActionKind kind) const;
    // The target table's setter: targets the new table does not offer are dropped.
    void selectTargetTable(const std::optional<QUuid>& tableID);

    // --- small rules ---
    static QString actionOutputToken(const AutomationAction& step, AutomationActionKind kind,
        const std::optional<QUuid>& actionID, const QList<AutomationActionOutputOption>& earlierOutputs);
    static QString makeAppConnectionStatusKey(QStringView appID, QStringView appActionID, QStringView appConnectionID);
    // Reads the credential store (or the Reddit flag); any thread.
    static bool hasSavedAppConnection(const QString& appID, const QString& actionID, const QString& connectionID);
    // The Reddit set-up has come on screen: it asks the service for the account again and shows
    // what it hears, its message and a flow under way left alone; not while the form's own
    // look-up of the connection is under way, which shows its answer.
    void redditSetupCameOnScreen();
    void applyRedditConnectionStatus(
        bool isConnected, const std::optional<QString>& username, const std::optional<QStringList>& scopes);
    TestStatusTone testStatusTone() const;
    // The kept values laid over the defaults; nothing removed.
    static QMap<QString, QString> mergedInputValues(
        const QMap<QString, QString>& defaults, const QMap<QString, QString>& kept);

    // --- texts ---
    QString configurationSummary() const;
    QString actionKindDescription() const;
    QString configurationHelpText() const;
    QString targetSummary(const QString& fallback) const;

    // --- the inline test ---
    bool canRunTest() const;
    QString testBlockedReason() const;
    bool showsTestResponse() const;
    QString testStatusWord() const;
    // "Testing with: " and the sample record's label; none without a sample.
    std::optional<QString> testingWithText() const;
    bool showsLiveTestText() const;
    // The test button: the draft goes to the host.
    void runTest();
    void toggleTestResponseExpanded();
    void setTestResponseHeaderHovered(bool hovered);

    static QString liveTestText();
    static QString draftConfigurationText();

signals:
    // Any change of the state or the test inputs.
    void stateChanged();

private:
    void initializeState(const AutomationAction& step);
    // After every change of the state: the draft published when it changed, the connection
    // status load restarted when its identity changed.
    void stateDidChange();
    void finishConnectionLoad(const QString& key, bool connected);

    ActionFormStore& m_store;
    const Automation m_automation;
    const std::optional<QUuid> m_actionID;
    const ActionFormHost m_host;
    ActionFormState m_state;
    bool m_isTesting = false;
    std::optional<AutomationActionTestReport> m_testReport;
    bool m_testsDraftConfiguration = false;
    // The draft as last seen by the change handler; set when the form first appears.
    std::optional<AutomationAction> m_seenDraft;
    std::optional<QString> m_loadedTaskID;
    // The key of the form's own look-up of the Reddit account while it is under way.
    std::optional<QString> m_redditLookupKey;
};

} // namespace zavovoz
