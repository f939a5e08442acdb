#include "CellRuns/CheckURLJobQueue.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace zavovoz {

CheckURLJobQueue::CheckURLJobQueue(
    std::shared_ptr<CheckURLPerforming> performer, bool reportsStartedUpdates, QObject* parent)
    : QObject(parent)
    , m_performer(std::move(performer))
    , m_reportsStartedUpdates(reportsStartedUpdates)
{
}

CheckURLJobQueue::~CheckURLJobQueue()
{
    // Requests still out are abandoned; their answers find no queue.
    m_cancellation.cancel();
}

void CheckURLJobQueue::run(QList<CheckURLJob> jobs, OnResults onResults, std::function<void(bool)> onFinished)
{
    m_jobs = std::move(jobs);
    m_onResults = std::move(onResults);
    m_onFinished = std::move(onFinished);
    m_sinceDelivery.start();
    fill();
    if (m_inFlight == 0)
        QTimer::singleShot(0, this, [this] { finishIfDone(); });
}

void CheckURLJobQueue::cancel() { m_cancellation.cancel(); }

void CheckURLJobQueue::fill()
{
    while (!isCancelled() && m_next < m_jobs.size() && m_inFlight < maxConcurrentJobs) {
        ++m_inFlight;
        startJob(m_jobs.at(m_next++));
    }
}

void CheckURLJobQueue::startJob(const CheckURLJob& job)
{
    const QPointer<CheckURLJobQueue> self(this);
    const auto resultsFor = [job](const std::function<CheckURLJobResult(const CellAddress&, const QString&)>& make) {
        QList<CheckURLJobResult> results;
        results.reserve(job.addresses.size());
        for (const CellAddress& address : job.addresses)
            results.append(make(address, job.sourceHashes.value(address)));
        return results;
    };
    if (isCancelled()) {
        jobFinished(resultsFor(
            [](const CellAddress& address, const QString&) { return CheckURLJobResult::cancelled(address); }));
        return;
    }
    if (m_reportsStartedUpdates && m_onResults) {
        QList<CheckURLJobResult> started;
        for (const CellAddress& address : job.addresses)
            started.append(CheckURLJobResult::started(address));
        m_onResults(started);
        if (!self)
            return;
    }
    const QUrl url(job.resolvedURL, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        const QString resolved = job.resolvedURL;
        QTimer::singleShot(0, this, [this, resultsFor, resolved] {
            jobFinished(resultsFor([&resolved](const CellAddress& address, const QString& hash) {
                return CheckURLJobResult::unreachable(address, QStringLiteral("Invalid URL"), resolved, hash);
            }));
        });
        return;
    }
    const CancellationToken cancellation = m_cancellation;
    m_performer->check(url, cancellation, [self, job, resultsFor, cancellation](const CheckURLOutcome& outcome) {
        if (!self)
            return;
        self->jobFinished(resultsFor([&](const CellAddress& address, const QString& hash) {
            if (cancellation.isCancelled())
                return CheckURLJobResult::cancelled(address);
            return outcome.reached ? CheckURLJobResult::success(address, outcome.statusCode, job.resolvedURL, hash)
                                   : CheckURLJobResult::unreachable(address, outcome.reason, job.resolvedURL, hash);
        }));
    });
}

void CheckURLJobQueue::jobFinished(const QList<CheckURLJobResult>& results)
{
    --m_inFlight;
    m_pending.append(results);
    const QPointer<CheckURLJobQueue> self(this);
    if (!m_pending.isEmpty() && (m_pending.size() >= batchSize || m_sinceDelivery.elapsed() >= batchMilliseconds)) {
        deliver();
        if (!self)
            return;
    }
    fill();
    finishIfDone();
}

void CheckURLJobQueue::deliver()
{
    const QList<CheckURLJobResult> batch = std::exchange(m_pending, {});
    if (m_onResults && !batch.isEmpty()) {
        const QPointer<CheckURLJobQueue> self(this);
        m_onResults(batch);
        if (!self)
            return;
    }
    // The next window starts once this batch is applied, so applying it takes none of its time.
    m_sinceDelivery.restart();
}

void CheckURLJobQueue::finishIfDone()
{
    if (m_finished || m_inFlight > 0 || (!isCancelled() && m_next < m_jobs.size()))
        return;
    m_finished = true;
    const QPointer<CheckURLJobQueue> self(this);
    deliver();
    if (self && m_onFinished)
        m_onFinished(isCancelled());
}

} // namespace zavovoz
