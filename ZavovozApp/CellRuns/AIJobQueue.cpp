#include "CellRuns/AIJobQueue.h"

#include "AI/LocalAIError.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zavovoz {

// The road from the run's thread to the main thread: a result is posted to the queue object
// while it lives, and the thread waits until the main thread has handled it (or the run is
// cancelled, when nothing waits any more).
struct AIJobQueue::Mailbox {
    std::mutex mutex;
    std::condition_variable handled;
    QObject* receiver = nullptr;
    quint64 posted = 0;
    quint64 done = 0;
    CancellationToken cancellation;

    void post(std::function<void()> work, bool wait)
    {
        std::unique_lock lock(mutex);
        if (!receiver)
            return;
        const quint64 number = ++posted;
        QMetaObject::invokeMethod(
            receiver,
            [this, number, work = std::move(work)] {
                work();
                const std::lock_guard guard(mutex);
                done = std::max(done, number);
                handled.notify_all();
            },
            Qt::QueuedConnection);
        if (wait)
            handled.wait(lock, [&] { return done >= number || !receiver || cancellation.isCancelled(); });
    }
};

AIJobQueue::AIJobQueue(int maxConcurrentJobs, std::shared_ptr<AIExtractionService> extractionService, QObject* parent)
    : QObject(parent)
    , m_maxConcurrentJobs(maxConcurrentJobs)
    , m_extraction(std::move(extractionService))
    , m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->receiver = this;
    m_mailbox->cancellation = m_cancellation;
}

AIJobQueue::~AIJobQueue()
{
    m_cancellation.cancel();
    const std::lock_guard guard(m_mailbox->mutex);
    m_mailbox->receiver = nullptr;
    m_mailbox->handled.notify_all();
}

void AIJobQueue::cancel()
{
    m_cancellation.cancel();
    const std::lock_guard guard(m_mailbox->mutex);
    m_mailbox->handled.notify_all();
}

AIJobResult AIJobQueue::runJob(const AIJob& job, const AIExtractionService& extraction,
    const CancellationToken& cancellation, const std::function<void(const AIJobResult&)>& onStarted)
{
    if (cancellation.isCancelled())
        return AIJobResult::cancelled(job.address);
    onStarted(AIJobResult::started(job.address));
    const AIExtractionInput input { job.instruction, job.input, job.outputSchema, job.outputMode, 512 };
    try {
        const LocalAIResponse response = extraction.extract(input, cancellation);
        if (cancellation.isCancelled())
            return AIJobResult::cancelled(job.address);
        return AIJobResult::success(job.address, response.text, job.sourceHash, response.modelID, response.runtime);
    } catch (const GenerationCancelled&) {
        return AIJobResult::cancelled(job.address);
    } catch (const LocalAIError& error) {
        return AIJobResult::failure(job.address, error.description());
    } catch (...) {
        return AIJobResult::failure(job.address, QStringLiteral("Local AI could not finish this cell."));
    }
}

void AIJobQueue::run(QList<AIJob> jobs, OnResult onResult, std::function<void(bool)> onFinished)
{
    const std::shared_ptr<Mailbox> mailbox = m_mailbox;
    const std::shared_ptr<AIExtractionService> extraction = m_extraction;
    const CancellationToken cancellation = m_cancellation;
    auto deliver = std::make_shared<OnResult>(std::move(onResult));
    auto finish = std::make_shared<std::function<void(bool)>>(std::move(onFinished));
    std::thread([mailbox, extraction, cancellation, jobs = std::move(jobs), deliver, finish] {
        const auto report
            = [&](const AIJobResult& result) { mailbox->post([deliver, result] { (*deliver)(result); }, true); };
        for (const AIJob& job : jobs) {
            if (cancellation.isCancelled())
                break;
            report(runJob(job, *extraction, cancellation, report));
        }
        mailbox->post([finish, cancellation] { (*finish)(cancellation.isCancelled()); }, false);
    }).detach();
}

} // namespace zavovoz
