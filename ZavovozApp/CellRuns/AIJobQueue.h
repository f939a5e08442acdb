#pragma once
// Runs the jobs of one AI cell run in list order, one at a time, on a thread of its own: each
// job reports started, then success, failure or cancelled, on the main thread; the next job
// starts only after the main thread has handled the previous result. After cancel() no job
// starts and the running one ends cancelled (or failed, when its backend says so). Lives for
// one run; created, run and cancelled on the main thread.

#include "AI/CancellationToken.h"
#include "CellRuns/AIExtractionService.h"
#include "CellRuns/AIJob.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

namespace zavovoz {

class AIJobQueue : public QObject {
public:
    using OnResult = std::function<void(const AIJobResult&)>;

    AIJobQueue(
        int maxConcurrentJobs, std::shared_ptr<AIExtractionService> extractionService, QObject* parent = nullptr);
    // Cancels; a job still running ends on its thread and its results go nowhere.
    ~AIJobQueue() override;

    int maxConcurrentJobs() const { return m_maxConcurrentJobs; }
    // Once per queue. `onFinished` runs once, after the last result, never inside this call.
    void run(QList<AIJob> jobs, OnResult onResult, std::function<void(bool cancelled)> onFinished);
    void cancel();
    bool isCancelled() const { return m_cancellation.isCancelled(); }

    // The final result of one job, on the calling thread; `onStarted` is told before the model is asked.
    static AIJobResult runJob(const AIJob& job, const AIExtractionService& extraction,
        const CancellationToken& cancellation, const std::function<void(const AIJobResult&)>& onStarted);

private:
    struct Mailbox;

    int m_maxConcurrentJobs;
    std::shared_ptr<AIExtractionService> m_extraction;
    CancellationToken m_cancellation;
    std::shared_ptr<Mailbox> m_mailbox;
};

} // namespace zavovoz
