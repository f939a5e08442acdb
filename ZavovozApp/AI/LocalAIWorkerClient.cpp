/*
 * Runs completions one at a time on a worker child process and hands each answer back to the
 * blocked caller. Public calls are queued to a core object on the client's own thread; the core
 * launches or reuses the worker, writes the command and settles the completion's promise from the
 * replies. Notices from the child are queued to the same thread and carry the generation of their
 * run, so those of a replaced worker can be told apart. The core's steps therefore need no lock
 * among themselves, and only the link through which the child reaches the core has one.
 */
#include "AI/LocalAIWorkerClient.h"

#include "AI/LocalAIError.h"
#include "AI/LocalAIModelLoadMonitor.h"
#include "AI/LocalAIPlatform.h"
#include "AI/WorkerChildProcess.h"
#include "AI/WorkerWire.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <deque>
#include <future>
#include <memory>
#include <mutex>

namespace zavovoz {

namespace {

// One caller's request, shared by the waiting caller, its cancel callback and the core. The caller
// fills in request and token before queueing it; from then on the core's thread changes it. Its
// promise may be settled once only, so each path first takes the completion out of m_waiting or
// m_current, or settles it before it gets there.
struct Completion {
    LocalAIRequest request;
    CancellationToken token;
    std::promise<LocalAIResponse> promise;
    QString modelID;
    qint64 requestID = 0;
    quint64 generation = 0;
    bool cancelSent = false;
};

std::exception_ptr runtimeFailure(const char* text)
{
    return std::make_exception_ptr(LocalAIError::runtimeFailed(QString::fromLatin1(text)));
}

void publish(const LocalAIModelLoadState& state) { LocalAIModelLoadMonitor::post(state); }

} // namespace

// The client's state and every step that touches it, on the client's thread only.
class WorkerClientCore : public QObject {
public:
    // The timer and the pressure monitor get this object as parent, so moveToThread() takes them
    // along to the client's thread.
    explicit WorkerClientCore(LocalAIWorkerClientOptions options)
        : m_options(std::move(options))
        , m_link(std::make_shared<Link>())
        , m_idleTimer(this)
        , m_pressure(m_options.memoryPressureSource, m_options.memoryPressureInterval, this)
    {
        m_link->core = this;
        m_idleTimer.setSingleShot(true);
        connect(&m_idleTimer, &QTimer::timeout, this, [this] {
            if (!m_activeRequestID) {
                shutdownWorker();
                pump();
            }
        });
        connect(&m_pressure, &MemoryPressureMonitor::pressureRaised, this, [this] { handleMemoryPressure(); });
    }

    ~WorkerClientCore() override
    {
        // The child can still send notices while the members are being destroyed. Under the lock,
        // a notice is either queued before this point, and dropped with the object's other pending
        // events, or finds no core.
        const std::lock_guard guard(m_link->lock);
        m_link->core = nullptr;
    }

    void begin() { m_pressure.start(); }

    void enqueue(const std::shared_ptr<Completion>& completion)
    {
        // A cancel that came before this (its notice queued ahead of the request) found nothing
        // to take out of the queue; the request would wait behind the running one for ever.
        if (completion->token.isCancelled()) {
            completion->promise.set_exception(std::make_exception_ptr(GenerationCancelled()));
            return;
        }
        m_waiting.push_back(completion);
        pump();
    }

    // A waiting completion is removed and settled at once. The running one is only asked to stop:
    // its caller stays blocked until the worker replies or its output ends. A completion already
    // settled is in neither place, so a late cancel changes nothing.
    void cancelRequested(const std::shared_ptr<Completion>& completion)
    {
        for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
            if (*it == completion) {
                m_waiting.erase(it);
                completion->promise.set_exception(std::make_exception_ptr(GenerationCancelled()));
                return;
            }
        }
        if (completion == m_current && !completion->cancelSent)
            sendCancel(completion);
    }

    // A completion in flight is not settled here. While m_current is set pump() starts nothing, so
    // the queue moves on once a notice from that run has settled it.
    void shutdown()
    {
        shutdownWorker();
        pump();
    }

    void cancelIdle() { m_idleTimer.stop(); }

    // The end of the client: nothing is left waiting.
    void finish()
    {
        // The queue is emptied first and the current promise is settled directly, not through
        // failCurrent(), which would pump and publish a failure after the unload.
        for (const auto& completion : m_waiting)
            completion->promise.set_exception(std::make_exception_ptr(GenerationCancelled()));
        m_waiting.clear();
        shutdownWorker();
        if (m_current)
            std::exchange(m_current, nullptr)
                ->promise.set_exception(runtimeFailure(LocalAIMessages::stoppedUnexpectedly));
    }

    qint64 processID() const { return processRunning() ? m_process->processID() : 0; }
    WorkerLifecycleState lifecycleState() const { return m_state; }

    QString workerExecutableURL() const
    {
        // A named program that cannot be executed is an error; the one beside the application is
        // not tried in its place.
        if (m_options.workerExecutable) {
            if (LocalAIPlatform::isExecutableFile(*m_options.workerExecutable))
                return *m_options.workerExecutable;
        } else {
            const QString beside
                = QDir(LocalAIPlatform::helpersFolder()).filePath(QStringLiteral("ZavovozLocalAIWorker"));
            if (LocalAIPlatform::isExecutableFile(beside))
                return beside;
        }
        throw LocalAIError::runtimeFailed(QString::fromLatin1(LocalAIMessages::couldNotStart));
    }

private:
    // The child's callbacks hold this, not the core, so it can outlive the core. The lock covers
    // the pointer, which becomes null when the core is destroyed.
    struct Link {
        std::mutex lock;
        WorkerClientCore* core = nullptr;
    };

    bool processRunning() const { return m_process && m_process->isRunning(); }

    // Starts the completions in their order, one at a time.
    void pump()
    {
        // The loop goes on past completions that end without occupying the worker. With A
        // cancelled, B failing to launch and C sound, A and B are settled and C becomes current in
        // a single call.
        while (!m_current && !m_waiting.empty()) {
            std::shared_ptr<Completion> next = m_waiting.front();
            m_waiting.pop_front();
            if (next->token.isCancelled()) {
                next->promise.set_exception(std::make_exception_ptr(GenerationCancelled()));
                continue;
            }
            start(next);
        }
    }

    void start(const std::shared_ptr<Completion>& completion)
    {
        // The active entry is read when the completion's turn comes, not when it was queued, so a
        // switch of model made meanwhile applies to it.
        const LocalModelManifest entry = LocalModelManifest::activeManifest();
        const QString id = entry.id;
        completion->modelID = id;
        // m_loadedModelID is set by a first successful answer, so a fresh worker is reported as
        // loading for its first completion and as busy for later ones.
        publish(m_loadedModelID == id && processRunning() ? LocalAIModelLoadState::busy(id)
                                                          : LocalAIModelLoadState::loading(id));
        try {
            ensureWorker(entry);
        } catch (...) {
            // m_current is not set yet, so settling the promise is enough; the loop in pump() then
            // takes the next completion.
            const std::exception_ptr failure = std::current_exception();
            publish(LocalAIModelLoadState::failed(id, localAIErrorMessage(failure)));
            completion->promise.set_exception(failure);
            return;
        }
        m_idleTimer.stop();
        m_state = WorkerLifecycleState::busy;
        // Request numbers go on counting across workers. If request 1 was given up and request 2
        // is running, a late reply to 1 cannot be taken for the answer to 2.
        completion->requestID = m_nextRequestID++;
        completion->generation = m_process->generation();
        m_activeRequestID = completion->requestID;
        // This has to come before send(), because failCurrent() takes the completion from
        // m_current.
        m_current = completion;
        try {
            send(WorkerCommand::complete(completion->requestID, completion->request));
        } catch (...) {
            failCurrent(std::current_exception());
            return;
        }
        // A cancel always follows the complete command of its id.
        if (completion->token.isCancelled())
            sendCancel(completion);
        // The output may have ended after ensureWorker() looked. Failing here spares the caller
        // the wait for the queued notice, which then no longer matches the current completion.
        if (m_process->outputEnded())
            failCurrent(runtimeFailure(LocalAIMessages::stoppedUnexpectedly));
    }

    void ensureWorker(const LocalModelManifest& entry)
    {
        // A worker for another entry, or one whose output has ended, is stopped first.
        if (processRunning() && (m_runningModelID != entry.id || m_process->outputEnded()))
            shutdownWorker();
        if (processRunning() && m_runningModelID == entry.id
            && (m_state == WorkerLifecycleState::ready || m_state == WorkerLifecycleState::busy
                || m_state == WorkerLifecycleState::starting))
            return;
        const QString program = workerExecutableURL();
        const QStringList arguments = LocalAIWorkerClient::workerArguments(entry);
        m_state = WorkerLifecycleState::starting;
        // Counting starts at 1, so the 0 of a completion not yet started matches no run.
        const quint64 generation = ++m_generation;
        const std::shared_ptr<Link> link = m_link;
        WorkerChildProcess::Callbacks callbacks;
        // The callbacks touch no state of the core; each carries its generation into a queued
        // step, where it is compared with the run then current.
        callbacks.line = [link](quint64 of, QByteArray line) {
            post(link, [of, line = std::move(line)](WorkerClientCore& core) { core.onLine(of, line); });
        };
        callbacks.lineRefused
            = [link](quint64 of) { post(link, [of](WorkerClientCore& core) { core.onLineRefused(of); }); };
        callbacks.outputEnded
            = [link](quint64 of) { post(link, [of](WorkerClientCore& core) { core.onOutputEnded(of); }); };
        callbacks.exited = [link](quint64 of) { post(link, [of](WorkerClientCore& core) { core.onExited(of); }); };
        m_process = std::make_unique<WorkerChildProcess>(program, arguments, generation, std::move(callbacks));
        m_runningModelID = entry.id;
        // Ready means that the process was created. Nothing has been heard from it yet, and the
        // model is not counted as loaded until a result arrives.
        m_state = WorkerLifecycleState::ready;
    }

    static void post(const std::shared_ptr<Link>& link, std::function<void(WorkerClientCore&)> step)
    {
        // The lock is held across the queueing too; otherwise the core could be destroyed between
        // the test and the call. As the step is queued, it never runs in the middle of another
        // one.
        const std::lock_guard guard(link->lock);
        if (WorkerClientCore* core = link->core)
            QMetaObject::invokeMethod(
                core, [core, step = std::move(step)] { step(*core); }, Qt::QueuedConnection);
    }

    void send(const WorkerCommand& command)
    {
        // The two texts separate a worker that is not there from one that no longer takes input.
        if (!processRunning())
            throw LocalAIError::runtimeFailed(QString::fromLatin1(LocalAIMessages::couldNotStart));
        if (!m_process->write(command.encodedLine()))
            throw LocalAIError::runtimeFailed(QString::fromLatin1(LocalAIMessages::stoppedUnexpectedly));
    }

    void sendCancel(const std::shared_ptr<Completion>& completion)
    {
        // Marked before the write, so a second cancel notice sends nothing more. A failed write is
        // not reported: the completion stays current until a reply or the end of the output
        // settles it.
        completion->cancelSent = true;
        try {
            send(WorkerCommand::cancel(completion->requestID));
        } catch (...) {
        }
    }

    void onLine(quint64 generation, const QByteArray& line)
    {
        // Lines from another run, lines that do not decode and replies to another request are
        // skipped without failing the completion in flight. So is a reply of an unknown type,
        // after which the wait goes on.
        if (!m_current || m_current->generation != generation)
            return;
        const std::optional<WorkerMessage> message = WorkerMessage::decode(line);
        if (!message || message->id != m_current->requestID)
            return;
        if (message->type == QLatin1String("result")) {
            // A result counts only with all four fields; one without its runtime, say, fails as
            // unreadable even though the text is there.
            if (!message->text || !message->runtime || !message->modelID || !message->elapsedMilliseconds) {
                failCurrent(runtimeFailure(LocalAIMessages::unreadableResult));
                return;
            }
            succeed({ *message->text, *message->runtime, *message->modelID, *message->elapsedMilliseconds });
        } else if (message->type == QLatin1String("cancelled")) {
            failCurrent(std::make_exception_ptr(GenerationCancelled()));
        } else if (message->type == QLatin1String("error")) {
            failCurrent(std::make_exception_ptr(LocalAIError::runtimeFailed(message->message.value_or(QString()))));
        }
    }

    // A line past the limit is the answer of the completion in flight, too long to be read.
    void onLineRefused(quint64 generation)
    {
        if (m_current && m_current->generation == generation)
            failCurrent(runtimeFailure(LocalAIMessages::unreadableResult));
    }

    void onOutputEnded(quint64 generation)
    {
        if (m_current && m_current->generation == generation)
            failCurrent(runtimeFailure(LocalAIMessages::stoppedUnexpectedly));
    }

    // The notice names its run: one of a worker already replaced changes nothing.
    void onExited(quint64 generation)
    {
        if (!m_process || m_process->generation() != generation)
            return;
        // This clears the worker but settles no completion: one in flight is left to
        // onOutputEnded(), and until then pump() finds m_current set and starts nothing.
        resetWorkerState();
        pump();
    }

    void succeed(const LocalAIResponse& response)
    {
        // Taking the completion out first means that later notices cannot settle it twice and that
        // pump() at the end finds the place free. State and load report are brought up to date
        // before the promise wakes the caller. The idle timer set here is stopped again if pump()
        // starts another completion.
        const std::shared_ptr<Completion> completion = std::exchange(m_current, nullptr);
        m_activeRequestID.reset();
        m_loadedModelID = completion->modelID;
        m_state = WorkerLifecycleState::ready;
        publish(LocalAIModelLoadState::loaded(completion->modelID));
        scheduleIdleShutdown();
        completion->promise.set_value(response);
        pump();
    }

    // Ends the completion in flight for every kind of failure, cancellation included, and must be
    // called with m_current set. The worker is kept if it is still usable, so a refused or
    // cancelled request does not cost a reload of the model.
    void failCurrent(const std::exception_ptr& failure)
    {
        const std::shared_ptr<Completion> completion = std::exchange(m_current, nullptr);
        const QString& id = completion->modelID;
        const QString message = localAIErrorMessage(failure);
        m_activeRequestID.reset();
        // A worker whose output has ended is gone for the client, even before its exit notice.
        if (processRunning() && !m_process->outputEnded() && m_process->generation() == completion->generation) {
            // A failed request does not unload a model that has answered before, so loaded is
            // reported again. If this model has not answered yet, there is no residency to report
            // and the failure itself is published.
            m_state = WorkerLifecycleState::ready;
            publish(
                m_loadedModelID == id ? LocalAIModelLoadState::loaded(id) : LocalAIModelLoadState::failed(id, message));
            scheduleIdleShutdown();
        } else {
            // The ids are cleared only if the process is still the one that ran this completion.
            // With m_runningModelID empty, ensureWorker() will not reuse a process that is still
            // exiting, but stops it first.
            if (m_process && m_process->generation() == completion->generation) {
                m_loadedModelID.reset();
                m_runningModelID.reset();
            }
            publish(LocalAIModelLoadState::failed(id, message));
        }
        completion->promise.set_exception(failure);
        pump();
    }

    void scheduleIdleShutdown()
    {
        // Starting a running timer begins it anew, so the delay counts from the latest completion:
        // with the default of 300 seconds, answers at 0 and 200 put the stop at 500.
        if (processRunning() && !m_activeRequestID)
            m_idleTimer.start(m_options.idleShutdownDelay);
    }

    void handleMemoryPressure()
    {
        // Pressure during a completion is passed over and not remembered; the answer in progress
        // is not given up for it.
        if (m_activeRequestID)
            return;
        shutdownWorker();
        pump();
    }

    // Stops the worker in rising steps and leaves the state as if none had ever run. It blocks the
    // client's thread meanwhile, so queued cancels, notices and requests wait behind it. It
    // neither pumps nor settles completions; that is left to the callers.
    void shutdownWorker()
    {
        const std::optional<QString> reported = m_runningModelID ? m_runningModelID : m_loadedModelID;
        // With nothing to stop, the unloading report is left out and only unloaded is published.
        if (!reported && !m_process) {
            resetWorkerState();
            return;
        }
        publish(LocalAIModelLoadState::unloading(reported));
        if (!m_process) {
            resetWorkerState();
            return;
        }
        m_state = WorkerLifecycleState::stopping;
        if (m_process->isRunning()) {
            // A failed write is ignored because closing the input and terminate() follow in either
            // case.
            try {
                send(WorkerCommand::shutdown());
            } catch (...) {
            }
            m_process->closeInput();
            // Up to ten waits of 100 ms give the worker about one second to leave by itself before
            // it is terminated.
            for (int wait = 0; wait < 10 && m_process->isRunning(); ++wait)
                m_process->waitForExit(std::chrono::milliseconds(100));
            m_process->terminate();
        }
        m_activeRequestID.reset();
        resetWorkerState();
    }

    // The common end of every run, whether the worker was stopped or exited by itself. The
    // counters, the queue and m_current are left alone: numbers must not repeat, and completions
    // outlive the worker.
    void resetWorkerState()
    {
        m_idleTimer.stop();
        m_process.reset();
        m_activeRequestID.reset();
        m_runningModelID.reset();
        m_loadedModelID.reset();
        m_state = WorkerLifecycleState::notRunning;
        publish(LocalAIModelLoadState::unloaded());
    }

    LocalAIWorkerClientOptions m_options;
    std::shared_ptr<Link> m_link;
    QTimer m_idleTimer;
    MemoryPressureMonitor m_pressure;
    WorkerLifecycleState m_state = WorkerLifecycleState::notRunning;
    std::unique_ptr<WorkerChildProcess> m_process;
    quint64 m_generation = 0;
    qint64 m_nextRequestID = 1;
    // Not the same as m_current: stopping the worker clears this number while the completion
    // itself still waits to be settled.
    std::optional<qint64> m_activeRequestID;
    // The entry the process was launched for, whereas m_loadedModelID is the entry that has given
    // at least one result in this run.
    std::optional<QString> m_runningModelID;
    std::optional<QString> m_loadedModelID;
    std::deque<std::shared_ptr<Completion>> m_waiting;
    std::shared_ptr<Completion> m_current;
};

namespace {

// Runs `step` on the core's thread and waits for its value.
template <class Step> auto onCore(WorkerClientCore* core, Step step)
{
    using Result = decltype(step(*core));
    // The promise and the step live on the caller's stack and are captured by reference, which
    // holds because the caller waits below.
    std::promise<Result> done;
    std::future<Result> result = done.get_future();
    QMetaObject::invokeMethod(
        core,
        [core, &step, &done] {
            try {
                if constexpr (std::is_void_v<Result>) {
                    step(*core);
                    done.set_value();
                } else {
                    done.set_value(step(*core));
                }
            } catch (...) {
                // An exception from the step is rethrown in the caller, which is how
                // workerExecutableURL() reports a missing program across threads.
                done.set_exception(std::current_exception());
            }
        },
        Qt::QueuedConnection);
    // On the core's own thread this would wait for a step queued behind the one now running, and
    // so never return.
    return result.get();
}

} // namespace

LocalAIWorkerClient::LocalAIWorkerClient(LocalAIWorkerClientOptions options)
{
    m_thread.setObjectName(QStringLiteral("LocalAIWorkerClient"));
    // Made without a parent, since an object that has one cannot be moved to another thread.
    m_core = new WorkerClientCore(std::move(options));
    m_core->moveToThread(&m_thread);
    // The core goes on its own thread, with the timers it owns there.
    QObject::connect(&m_thread, &QThread::finished, m_core, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_core, [core = m_core] { core->begin(); }, Qt::QueuedConnection);
}

LocalAIWorkerClient::~LocalAIWorkerClient() { stop(); }

void LocalAIWorkerClient::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    // This must come before quit(): once the event loop has ended, the queued step would not run
    // and the wait for it would not end.
    onCore(m_core, [](WorkerClientCore& core) { core.finish(); });
    m_thread.quit();
    m_thread.wait();
}

LocalAIWorkerClient& LocalAIWorkerClient::shared()
{
    // Made on first use and kept for the life of the process; the quit handling stops the
    // worker through shutdown().
    static LocalAIWorkerClient* const client = new LocalAIWorkerClient;
    return *client;
}

LocalAIResponse LocalAIWorkerClient::complete(const LocalAIRequest& request, const CancellationToken& cancellation)
{
    cancellation.throwIfCancelled();
    auto completion = std::make_shared<Completion>();
    completion->request = request;
    completion->token = cancellation;
    std::future<LocalAIResponse> result = completion->promise.get_future();
    WorkerClientCore* const core = m_core;
    // Registered before the request is queued, so no cancel falls between the two: it either shows
    // on the token in enqueue() or reaches cancelRequested() later. The callback only queues,
    // leaving the core's state to its own thread.
    const CancellationCallback onCancel(cancellation, [core, completion] {
        QMetaObject::invokeMethod(
            core, [core, completion] { core->cancelRequested(completion); }, Qt::QueuedConnection);
    });
    QMetaObject::invokeMethod(
        core, [core, completion] { core->enqueue(completion); }, Qt::QueuedConnection);
    return result.get();
}

void LocalAIWorkerClient::shutdown()
{
    onCore(m_core, [](WorkerClientCore& core) { core.shutdown(); });
}

// As `done` runs on the client's thread, it must not call the methods that block on that thread,
// such as shutdown() or complete().
void LocalAIWorkerClient::shutdownLater(std::function<void()> done)
{
    QMetaObject::invokeMethod(
        m_core,
        [core = m_core, done = std::move(done)] {
            core->shutdown();
            if (done)
                done();
        },
        Qt::QueuedConnection);
}

void LocalAIWorkerClient::cancelIdleShutdown()
{
    QMetaObject::invokeMethod(
        m_core, [core = m_core] { core->cancelIdle(); }, Qt::QueuedConnection);
}

qint64 LocalAIWorkerClient::workerProcessID() const
{
    return onCore(m_core, [](WorkerClientCore& core) { return core.processID(); });
}

WorkerLifecycleState LocalAIWorkerClient::lifecycleState() const
{
    return onCore(m_core, [](WorkerClientCore& core) { return core.lifecycleState(); });
}

QString LocalAIWorkerClient::workerExecutableURL() const
{
    return onCore(m_core, [](WorkerClientCore& core) { return core.workerExecutableURL(); });
}

QStringList LocalAIWorkerClient::workerArguments(const LocalModelManifest& entry)
{
    const QString data = LocalAIPlatform::dataFolder();
    // An entry "abc" without a repo is passed as public id "abc" and server id "zavovoz/abc"; a
    // single entry has a server id of another form, with a hyphen.
    QStringList arguments {
        QStringLiteral("--runtime"),
        rawValue(entry.runtime),
        QStringLiteral("--model-path"),
        QDir::cleanPath(entry.modelFilePath()),
        QStringLiteral("--public-model-id"),
        entry.repo.isEmpty() ? entry.id : entry.repo,
        QStringLiteral("--server-model-id"),
        entry.id == QLatin1String("lfm2-1-2b-instruct-gguf-q4-k-m")
            ? QStringLiteral("zavovoz-lfm2-1-2b-instruct-gguf-q4-k-m")
            : QStringLiteral("zavovoz/") + entry.id,
        QStringLiteral("--max-context-tokens"),
        QStringLiteral("8192"),
        QStringLiteral("--runtime-home"),
        QDir::cleanPath(QDir(data).filePath(QStringLiteral("LocalAI/RuntimeHome"))),
    };
    // A flag is added only together with its value, so the worker never gets an empty path.
    if (const auto script = resourceRuntimeScriptURL())
        arguments << QStringLiteral("--runtime-script") << *script;
    if (const auto server = resourceLlamaServerURL())
        arguments << QStringLiteral("--llama-server-path") << *server;
    return arguments;
}

std::optional<QString> LocalAIWorkerClient::resourceRuntimeScriptURL()
{
    const std::optional<QString> resources = LocalAIPlatform::resourcesFolder();
    if (!resources)
        return std::nullopt;
    const QString script = QDir::cleanPath(QDir(*resources).filePath(QStringLiteral("LocalAIRuntime/litert-lm.sh")));
    // The script only has to exist, whereas the server below must also be executable.
    if (QFileInfo::exists(script))
        return script;
    return std::nullopt;
}

std::optional<QString> LocalAIWorkerClient::resourceLlamaServerURL() { return findLlamaServerExecutable(); }

bool LocalAIWorkerClient::isLlamaCppRuntimeAvailable()
{
    // The switch alone is enough here, even if no server program is found in the resources.
    return LocalAIPlatform::switchIsOn("ZAVOVOZ_LOCAL_AI_USE_EXTERNAL_LLAMA")
        || findLlamaServerExecutable().has_value();
}

std::optional<QString> LocalAIWorkerClient::findLlamaServerExecutable()
{
    const std::optional<QString> resources = LocalAIPlatform::resourcesFolder();
    if (!resources)
        return std::nullopt;
    // The order decides: the copy in the LlamaCpp folder wins when both are present.
    for (const char* relative : { "LocalAIRuntime/LlamaCpp/llama-server", "LocalAIRuntime/llama-server" }) {
        const QString candidate = QDir::cleanPath(QDir(*resources).filePath(QString::fromLatin1(relative)));
        if (LocalAIPlatform::isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace zavovoz
