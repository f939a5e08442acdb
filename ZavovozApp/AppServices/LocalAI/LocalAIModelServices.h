#pragma once
// The local model services as the store uses them, on the worker client and the load monitor:
// stopping the worker, dropping its idle stop, showing that no model is loaded, and whether
// the active entry can run. This build has no model installer: nothing is ever installing.
// One per process; main thread.

#include "Store/Services/LocalModelServices.h"

#include <QObject>

#include <memory>

namespace zavovoz {

class LocalAIWorkerClient;

class LocalAIModelServices final : public LocalModelServices {
public:
    // The client must outlive this object; the application passes the shared one.
    explicit LocalAIModelServices(LocalAIWorkerClient& client);
    ~LocalAIModelServices() override;

    bool isInstalling() const override { return false; }
    // The entry's runtime is present and, for a downloaded file, the file is installed.
    bool canRunActiveModel() const override;
    void cancelInstall() override { }
    void refreshInstallState() override { }
    void shutdownWorker(std::function<void()> done) override;
    void cancelWorkerIdleShutdown() override;
    void markModelUnloaded() override;

private:
    LocalAIWorkerClient& m_client;
    // Where `done` of a stop comes back to: the main thread, while this object lives.
    std::unique_ptr<QObject> m_context;
};

} // namespace zavovoz
