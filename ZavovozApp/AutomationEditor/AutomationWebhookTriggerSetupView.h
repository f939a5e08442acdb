#pragma once
// The set-up of a webhook trigger: without an address, a hint and "Create webhook URL";
// with one, the address with its copy button and a menu to reset it, the on/off switch, the
// latest request (waiting or received, with a refresh) and its payload pretty-printed, and a
// hint when the automation will not act on requests. The webhook lives with the hosted service:
// the view reads it from the store and changes it only through the store's operations, which
// answer in the store's models (the view follows them) and report failures themselves. While an
// operation for the automation runs, only copying stays possible. The webhook is loaded when the
// view first shows and whenever the open cloud project or the automation changes.
// Owned by its Qt parent; main thread.

#include "AutomationEditor/TriggerFormStore.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace zavovoz {

class AutomationWebhookTriggerSetupView : public QWidget {
    Q_OBJECT
public:
    AutomationWebhookTriggerSetupView(
        TriggerFormStore& store, const Automation& automation, int contentMaxWidth, QWidget* parent = nullptr);

    // The host's newer copy of the automation (its id, whether it is on, its validation).
    void setAutomation(const Automation& automation);

    // The address without surrounding whitespace; none when there is none or it is blank.
    static std::optional<QString> webhookURL(const std::optional<cloud::ZavovozCloudAutomationWebhook>& webhook);
    // A JSON object or list rewritten indented with sorted keys; anything else as given (trimmed).
    static QString prettyPrintedPayload(const QString& payload);
    static QString blockedMessage(bool hasReceivedSample, const QString& validationMessage);
    // The open cloud project's id (or "none"), "-", the automation's id.
    static QString taskKey(const std::optional<QUuid>& cloudProjectID, const QUuid& automationID);
    // Medium date and short time in the user's locale and time zone.
    static QString formattedReceivedAt(qint64 milliseconds);

    bool didCopyURL() const { return m_didCopyURL; }
    QMessageBox* resetConfirmation() const { return m_resetConfirmation; }
    // Opens the reset confirmation, as the menu item "Reset URL…" does.
    void confirmReset();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Shown {
        std::optional<cloud::ZavovozCloudAutomationWebhook> webhook;
        bool isBusy = false;
        bool hasCloudProject = false;
        AutomationValidation validation;
        bool isEnabled = false;
        bool didCopyURL = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    Shown shown() const;
    void storeChanged();
    void loadIfKeyChanged();
    void scheduleRebuild();
    void rebuild();
    QWidget* createPrompt(const Shown& now);
    QWidget* urlSection(const Shown& now, const QString& url);
    QWidget* enabledRow(const Shown& now);
    QWidget* latestRequestRow(const Shown& now);
    QWidget* payloadPanel(const QString& payload, qint64 receivedAt);
    QWidget* statusSection(const Shown& now);
    void copyWebhookURL(const QString& url);

    TriggerFormStore& m_store;
    Automation m_automation;
    const int m_contentMaxWidth;
    bool m_didCopyURL = false;
    std::optional<QString> m_loadedKey;
    std::optional<Shown> m_built;
    bool m_rebuildPending = false;
    QVBoxLayout* m_stack;
    QWidget* m_content = nullptr;
    QPointer<QMessageBox> m_resetConfirmation;
};

} // namespace zavovoz
