#pragma once
// The run history of one automation: its latest 50 runs as the project recorded them, newest
// first, one row each with its status, step, time, duration, the value it wrote and its error.
// For an automation that starts from a webhook it also fetches the webhook from the cloud, so
// that while no run is recorded the latest request the webhook received shows. It loads when
// shown, for another automation, when the automation queue goes idle and on "Refresh"; every
// load marks the runs seen. Changes no run. The host presents it (820 by 560) and closes it
// through `dismiss`. Owned by its Qt parent; main thread.

#include "AutomationEditor/AutomationRunHistorySource.h"

#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace zavovoz {

class SheetButton;

// One recorded run.
class AutomationRunHistoryRow : public QWidget {
    Q_OBJECT
public:
    enum class Tone { success, warning };

    // `now` is what the start time is told relative to.
    AutomationRunHistoryRow(const AutomationRunLogItem& run, const QDateTime& now, QWidget* parent = nullptr);

    static QString statusTitle(const QString& status);
    static Tone statusTone(const QString& status);
    static QString actionTitle(const QString& actionKind);
    static std::optional<QString> durationText(const std::optional<qint64>& durationMS);
    static std::optional<QString> renderedValueText(const AutomationRunLogItem& run);
    static std::optional<QString> valueChangeText(const AutomationRunLogItem& run);
    static std::optional<QString> errorText(const AutomationRunLogItem& run);
    // "5 minutes ago", "yesterday", "in 2 hours".
    static QString relativeTimeText(const QDateTime& time, const QDateTime& now);

    // The texts shown, top to bottom and left to right.
    QStringList texts() const;
};

// The latest request a webhook received.
class AutomationWebhookLatestRequestSummary : public QWidget {
    Q_OBJECT
public:
    // `payload` is trimmed already; `receivedAt` in milliseconds since 1970.
    AutomationWebhookLatestRequestSummary(const QString& payload, qint64 receivedAt, QWidget* parent = nullptr);

    // A JSON object or array indented with sorted keys; anything else as it is.
    static QString prettyPayload(const QString& payload);
    static QString receivedAtText(qint64 receivedAt);

    QLabel* payloadView() const { return m_payload; }

private:
    QLabel* m_payload;
};

class AutomationRunHistorySheet : public QWidget {
    Q_OBJECT
public:
    AutomationRunHistorySheet(AutomationRunHistorySource& source, const QUuid& automationID,
        std::function<void()> dismiss, QWidget* parent = nullptr);

    // Another automation: its runs load at once while the sheet shows.
    void setAutomationID(const QUuid& automationID);
    const QUuid& automationID() const { return m_automationID; }
    // Fetches the webhook of a webhook automation, reads the runs, marks them seen.
    void reload();

    const QList<AutomationRunLogItem>& runs() const { return m_runs; }
    bool isWebhookAutomation() const;
    static QString subtitle(qsizetype runCount);

    QLabel* subtitleLabel() const { return m_subtitle; }
    SheetButton* refreshButton() const { return m_refresh; }
    SheetButton* closeButton() const { return m_close; }
    QList<AutomationRunHistoryRow*> rows() const;
    // The empty state's description; null while runs show.
    QLabel* emptyDescription() const { return m_emptyDescription; }
    // Null unless the empty state shows a webhook's latest request.
    AutomationWebhookLatestRequestSummary* latestRequest() const { return m_latestRequest; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The title bar's texts and the content from `m_runs` and the webhook.
    void showRuns();
    QWidget* makeRunList() const;
    QWidget* makeEmptyState(bool webhook);
    void queueChanged();

    AutomationRunHistorySource& m_source;
    QUuid m_automationID;
    std::function<void()> m_dismiss;
    QList<AutomationRunLogItem> m_runs;
    bool m_queueIdle = true;
    QLabel* m_subtitle;
    SheetButton* m_refresh;
    SheetButton* m_close;
    QVBoxLayout* m_contentHolder;
    QWidget* m_content = nullptr;
    QPointer<QLabel> m_emptyDescription;
    QPointer<AutomationWebhookLatestRequestSummary> m_latestRequest;
};

} // namespace zavovoz
