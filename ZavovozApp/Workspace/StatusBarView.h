#pragma once
// The strip along the bottom of the workspace: a line on the project's save or cloud state,
// spinners for long-running work (opening, cloud sync, local AI, URL checks, the automation
// queue, bulk edits) with Cancel where the work can stop, and a summary of the selection. The
// line shows each status text the store reports, at once, until the person's next key or
// click in this window; everything else is read from the store again, once per event-loop
// turn after any field it reads changed. Owned by its Qt parent; main thread.

#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Models/CheckURLRunProgress.h"
#include "Store/Models/GridSessionValues.h"

#include <QString>
#include <QWidget>
#include <optional>

class QHBoxLayout;
class QLabel;

namespace zavovoz {

class SheetButton;
class SheetProgressSpinner;
class SpreadsheetStore;

// What the bar shows, read off the store.
struct StatusBarInputs {
    bool isProjectOpening = false;
    bool hasActiveCloudProject = false;
    bool isCloudSyncing = false;
    bool isCloudRefreshing = false;
    bool hasActiveCloudBadge = false;
    bool isDirty = false;
    std::optional<QString> cloudStatusBadge;
    // The store's status text reported since the person's last action, if any.
    std::optional<QString> statusReport;
    bool isLocalAIRunActive = false;
    std::optional<CheckURLRunProgress> checkURLRunProgress;
    bool isCheckURLRunActive = false;
    std::optional<AutomationQueueProgressState> automationQueueProgress;
    std::optional<BulkTableEditState> bulkTableEditState;
    std::optional<QString> bulkEditMessage;
    SpreadsheetWorkspaceSection workspaceSection = SpreadsheetWorkspaceSection::data;
    qsizetype automationCount = 0;
    qint64 visibleDataRowCount = 0;
    // Until the records with data can be told from the others, no record count is shown.
    bool isRecordCountKnown = true;
    qint64 selectedRecordCount = 0;
};

// Which items show and their texts.
struct StatusBarContent {
    struct BulkEdit {
        QString message;
        bool canCancel = false;
    };

    QString statusMessage;
    bool showsOpeningSpinner = false;
    // The cloud spinner's tooltip while it shows.
    std::optional<QString> cloudActivityTooltip;
    bool showsLocalAISpinner = false;
    std::optional<QString> checkURLText;
    std::optional<QString> automationQueueText;
    std::optional<BulkEdit> bulkEdit;
    std::optional<QString> selectionSummary;

    static StatusBarContent make(const StatusBarInputs& inputs);
    static QString statusMessageFor(const StatusBarInputs& inputs);
    static QString automationQueueTextFor(const AutomationQueueProgressState& progress);
    static std::optional<QString> selectionSummaryFor(const StatusBarInputs& inputs);
};

class StatusBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 28;
    static constexpr int horizontalPadding = 24;
    static constexpr const char* cancelledBulkEditMessage = "Cancelled bulk edit";

    explicit StatusBarView(SpreadsheetStore& store, QWidget* parent = nullptr);

    static StatusBarInputs readInputs(SpreadsheetStore& store);
    // The inputs of the status message alone.
    static void readMessageInputs(SpreadsheetStore& store, StatusBarInputs& inputs);
    // The rows of the selection that hold data; a single cell counts as none.
    static qint64 selectedRecordCount(SpreadsheetStore& store);
    const StatusBarContent& content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRefresh();
    void refresh();
    void refreshMessage();
    void observeStore();
    void noteStatusReported();
    // Whether `event` to `watched` is a key press or click of the person in this bar's window
    // that no earlier receiver of the same event has counted.
    bool isNewAction(QObject* watched, const QEvent* event);

    SpreadsheetStore& m_store;
    StatusBarContent m_content;
    bool m_refreshScheduled = false;
    std::optional<QString> m_statusReport;
    // The press last counted: the same event passed on to the parents is not a new action.
    const QEvent* m_countedAction = nullptr;
    int m_countedActionType = 0;

    QLabel* m_message;
    SheetProgressSpinner* m_openingSpinner;
    SheetProgressSpinner* m_cloudSpinner;
    SheetProgressSpinner* m_localAISpinner;
    SheetProgressSpinner* m_checkURLSpinner;
    QLabel* m_checkURLText;
    SheetButton* m_cancelCheckURL;
    SheetProgressSpinner* m_automationSpinner;
    QLabel* m_automationText;
    SheetButton* m_cancelAutomationQueue;
    SheetProgressSpinner* m_bulkEditSpinner;
    QLabel* m_bulkEditText;
    SheetButton* m_cancelBulkEdit;
    QLabel* m_selectionSummary;
};

} // namespace zavovoz
