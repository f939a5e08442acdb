#pragma once
// The application's side of the local AI worker: starts the worker program for the active
// catalogue entry when a completion needs it, writes one JSON command a line to it, reads its
// replies, keeps it (and its loaded model) between completions, stops it after a while without
// use, under memory pressure or on request, and reports the model's residency to the load
// monitor. Completions that arrive while one runs wait their turn, in order.
// All state lives on the client's own thread; the public calls may come from any other
// thread and block until their work is done. One per process (shared()); tests make their own.

#include "AI/LocalAIModel.h"
#include "AI/LocalModelManifest.h"
#include "AI/MemoryPressureMonitor.h"

#include <QString>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <functional>
#include <optional>

namespace zavovoz {

class WorkerClientCore;

enum class WorkerLifecycleState { notRunning, starting, ready, busy, stopping };

struct LocalAIWorkerClientOptions {
    // The worker program; none looks beside the running program.
    std::optional<QString> workerExecutable;
    std::chrono::milliseconds idleShutdownDelay = std::chrono::seconds(300);
    // None reads the system's memory pressure.
    MemoryPressureMonitor::Source memoryPressureSource;
    std::chrono::milliseconds memoryPressureInterval = std::chrono::seconds(5);
};

class LocalAIWorkerClient {
public:
    explicit LocalAIWorkerClient(LocalAIWorkerClientOptions options = {});
    // Stops the worker, fails the completions still waiting, ends the client's thread.
    ~LocalAIWorkerClient();
    LocalAIWorkerClient(const LocalAIWorkerClient&) = delete;
    LocalAIWorkerClient& operator=(const LocalAIWorkerClient&) = delete;

    static LocalAIWorkerClient& shared();

    // Stops the worker and ends the client's thread while the application still exists (the
    // shared client outlives it); nothing may call the client afterwards.
    void stop();

    // One completion on the worker for the active entry. Throws GenerationCancelled,
    // LocalAIError::runtimeFailed with the client's texts or the worker's, or ProcessLaunchError.
    LocalAIResponse complete(const LocalAIRequest& request, const CancellationToken& cancellation = {});
    // Stops the worker if one runs and clears the client; never throws.
    void shutdown();
    // The same without waiting; `done` runs on the client's thread once the worker stopped.
    void shutdownLater(std::function<void()> done);
    // Drops the pending stop after idle time.
    void cancelIdleShutdown();

    // The process number of the running worker, 0 when none runs; and where it stands.
    qint64 workerProcessID() const;
    WorkerLifecycleState lifecycleState() const;

    // The worker's command line for an entry.
    static QStringList workerArguments(const LocalModelManifest& entry);
    static std::optional<QString> resourceRuntimeScriptURL();
    static std::optional<QString> resourceLlamaServerURL();
    // Throws LocalAIError::runtimeFailed("Local AI could not start.") when there is none.
    QString workerExecutableURL() const;

    static bool isLlamaCppRuntimeAvailable();
    static std::optional<QString> findLlamaServerExecutable();

private:
    QThread m_thread;
    WorkerClientCore* m_core = nullptr;
    bool m_stopped = false;
};

} // namespace zavovoz
