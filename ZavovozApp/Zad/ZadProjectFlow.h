#pragma once
// The assistant's project flow of one window: a description becomes a new cloud project
// through the hosted assistant (access check, session, intake run and its questions,
// blueprint run, the workbook built from the blueprint, the review, then the project created
// and opened through the store). The start page renders `phase()` and calls the nine actions.
// One task at a time: every action that starts work first cancels the running one, and the
// answers of a task an action has replaced change nothing. Requests run on the pool through
// the window's cloud client; everything else on the main thread.
// Owned by the main window; the store outlives it; main thread only.

#include "AppServices/Analytics/AnalyticsScreen.h"
#include "Cloud/ZavovozCloudZadSessionRecords.h"
#include "Model/Workbook.h"
#include "Zad/ZadFlowValues.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

namespace cloud {
class CloudCancellation;
class ZavovozCloudClient;
} // namespace cloud

class SpreadsheetStore;

class ZadProjectFlow : public QObject {
    Q_OBJECT
public:
    struct Services {
        // The client of the hosted service; none: the store's cloud bridge's own (without one,
        // every request fails as not connected).
        std::shared_ptr<const cloud::ZavovozCloudClient> client;
        // Builds the review workbook; runs on the pool and may throw. None: the assistant's
        // blueprint-to-workbook builder.
        std::function<Workbook(const cloud::ZavovozCloudZadProjectBlueprint&)> buildWorkbook;
        // The analytics screen and handled-error reports; none: the application's analytics.
        std::function<void(AnalyticsScreen screen)> trackScreen;
        std::function<void(ZadProjectStage stage, const std::exception_ptr& failure)> reportFailure;
    };

    ZadProjectFlow(SpreadsheetStore& store, Services services, QObject* parent = nullptr);
    ~ZadProjectFlow() override;

    const ZadFlowPhase& phase() const { return m_phase; }
    const std::optional<QUuid>& sessionID() const { return m_sessionID; }
    bool hasTask() const { return m_cancellation != nullptr; }

    // --- the nine actions of the start page ---
    void submitPrompt(const QString& description);
    void submitClarifications(const QList<ZadClarificationAnswer>& answers);
    void skipClarifications();
    void submitRefine(const QString& instruction);
    void accept(const QString& projectName);
    void retry(const QString& description);
    void backToPrompt();
    // Ends the flow; the window hides the page on exited().
    void exit();
    void cancel();

    // The failure's own sentence when it has one, else "Zad could not create the project.
    // Try again.".
    static QString failureMessage(const std::exception_ptr& failure);

signals:
    void phaseChanged();
    void exited();

private:
    // Cancels the running task; its late answers are dropped.
    void cancelTask();
    // A new task: returns its number, which its steps compare before they touch state.
    quint64 startTask();
    bool isCurrent(quint64 task) const { return task == m_task && m_cancellation; }
    void setPhase(ZadFlowPhase phase);
    void startDraft(std::optional<QString> message);
    void fail(ZadProjectStage stage, const std::exception_ptr& failure);
    void finishTask();

    SpreadsheetStore& m_store;
    Services m_services;
    ZadFlowPhase m_phase;
    std::optional<QUuid> m_sessionID;
    quint64 m_task = 0;
    std::shared_ptr<cloud::CloudCancellation> m_cancellation; // the running task's; none when idle
};

} // namespace zavovoz
