#pragma once
// Runs the jobs of one URL-check run: at most six checks in flight, one result per cell, handed
// over in batches (64 results or more, or 0.15 seconds since the last batch, tested after each
// job's whole list; the rest at the end). After cancel() no job starts; running jobs report
// their cells cancelled; jobs never started report nothing. Lives for one run; main thread.

#include "AI/CancellationToken.h"
#include "CellRuns/CheckURLJob.h"
#include "CellRuns/CheckURLPerformer.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

namespace zavovoz {

class CheckURLJobQueue : public QObject {
public:
    static constexpr int maxConcurrentJobs = 6;
    static constexpr qsizetype batchSize = 64;
    static constexpr qint64 batchMilliseconds = 150;

    using OnResults = std::function<void(const QList<CheckURLJobResult>&)>;

    CheckURLJobQueue(
        std::shared_ptr<CheckURLPerforming> performer, bool reportsStartedUpdates, QObject* parent = nullptr);
    ~CheckURLJobQueue() override;

    bool reportsStartedUpdates() const { return m_reportsStartedUpdates; }
    // Once per queue. `onResults` gets every batch (and the started results of each job before
    // its check) in order; `onFinished` runs once after the last batch, never inside this call.
    void run(QList<CheckURLJob> jobs, OnResults onResults, std::function<void(bool cancelled)> onFinished);
    void cancel();
    bool isCancelled() const { return m_cancellation.isCancelled(); }

private:
    void fill();
    void startJob(const CheckURLJob& job);
    void jobFinished(const QList<CheckURLJobResult>& results);
    void deliver();
    void finishIfDone();

    std::shared_ptr<CheckURLPerforming> m_performer;
    bool m_reportsStartedUpdates;
    CancellationToken m_cancellation;
    QList<CheckURLJob> m_jobs;
    qsizetype m_next = 0;
    int m_inFlight = 0;
    QList<CheckURLJobResult> m_pending;
    QElapsedTimer m_sinceDelivery;
    OnResults m_onResults;
    std::function<void(bool)> m_onFinished;
    bool m_finished = false;
};

} // namespace zavovoz
