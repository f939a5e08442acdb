#pragma once
// The local model services as the store uses them, on the worker client, the model installer
// and the load monitor: whether an install runs, cancelling it and waiting for its end, the
// install state, stopping the worker, dropping its idle stop, showing that no model is loaded,
// and whether the active entry can run. Owns the process's installer, made on first use (it
// reads the data folder, which the application checks first), whose failures go to the
// analytics service. One per process; main thread.

#include "Store/Services/LocalModelServices.h"

#include <QObject>

#include <memory>

namespace zavovoz {

class LocalAIWorkerClient;
class ModelInstaller;

class LocalAIModelServices final : public LocalModelServices {
public:
    // The client must outlive this object; the application passes the shared one.
    explicit LocalAIModelServices(LocalAIWorkerClient& client);
    ~LocalAIModelServices() override;

    ModelInstaller& installer() const;

    bool isInstalling() const override;
    // The entry's runtime is present and, for a downloaded file, the file is installed.
    bool canRunActiveModel() const override;
    void cancelInstall() override;
    void refreshInstallState() override;
    void waitForCancelledInstall(std::function<void()> done) override;
    void shutdownWorker(std::function<void()> done) override;
    void cancelWorkerIdleShutdown() override;
    void markModelUnloaded() override;
    void refreshAppleIntelligenceAvailability() override;
    void onInstallStateChange(QObject* context, std::function<void()> handler) override;

private:
    LocalAIWorkerClient& m_client;
    mutable std::unique_ptr<ModelInstaller> m_installer;
    // Where `done` of a stop comes back to: the main thread, while this object lives.
    std::unique_ptr<QObject> m_context;
};

} // namespace zavovoz
