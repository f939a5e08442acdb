#pragma once
// The local model installer and worker as the store core uses them: whether an install runs,
// cancelling it, recomputing the install state and shutting the worker down. The local AI
// subsystem supplies the real one; NoLocalModelServices is a machine with no local model.
// One per process, shared by every store; main thread only.

#include <functional>

class QObject;

namespace zavovoz {

class LocalModelServices {
public:
    virtual ~LocalModelServices() = default;
    // Downloading, checking the system or the disk space, or validating a model.
    virtual bool isInstalling() const = 0;
    // The active catalogue entry can run on this machine now.
    virtual bool canRunActiveModel() const { return false; }
    virtual void cancelInstall() = 0;
    virtual void refreshInstallState() = 0;
    // Stops the worker process; `done` runs on the main thread once it has stopped.
    virtual void shutdownWorker(std::function<void()> done) = 0;
    // `done` runs on the main thread once the install stopped by cancelInstall() has ended.
    virtual void waitForCancelledInstall(std::function<void()> done)
    {
        if (done)
            done();
    }
    // The worker's wait before it stops itself when idle is dropped.
    virtual void cancelWorkerIdleShutdown() { }
    // The model load monitor shows that no model is loaded.
    virtual void markModelUnloaded() { }
    // Whether the system's on-device model can run is read again (on each activation).
    virtual void refreshAppleIntelligenceAvailability() { }
    // `handler` runs on the main thread after the install state or the active model changed,
    // for as long as `context` lives.
    virtual void onInstallStateChange(QObject* context, std::function<void()> handler) { }
};

class NoLocalModelServices : public LocalModelServices {
public:
    bool isInstalling() const override { return false; }
    void cancelInstall() override { }
    void refreshInstallState() override { }
    void shutdownWorker(std::function<void()> done) override
    {
        if (done)
            done();
    }
};

} // namespace zavovoz
