#include "AppServices/LocalAI/LocalAIModelServices.h"

#include "AI/LocalAIModelLoadMonitor.h"
#include "AI/LocalAIWorkerClient.h"
#include "AI/LocalModelManifest.h"

namespace zavovoz {

LocalAIModelServices::LocalAIModelServices(LocalAIWorkerClient& client)
    : m_client(client)
    , m_context(std::make_unique<QObject>())
{
}

LocalAIModelServices::~LocalAIModelServices() = default;

bool LocalAIModelServices::canRunActiveModel() const
{
    const LocalModelManifest entry = LocalModelManifest::activeManifest();
    if (entry.unsupportedRuntimeMessage())
        return false;
    switch (entry.runtime) {
    case LocalAIRuntime::liteRTLM:
    case LocalAIRuntime::llamaCppServer:
        return entry.isInstalled();
    case LocalAIRuntime::foundationModels:
    case LocalAIRuntime::mlxServer:
    case LocalAIRuntime::mock:
        break;
    }
    return false;
}

void LocalAIModelServices::shutdownWorker(std::function<void()> done)
{
    QObject* const context = m_context.get();
    m_client.shutdownLater([context, done = std::move(done)] {
        // Dropped with the context when this object is gone before the worker stopped.
        QMetaObject::invokeMethod(
            context,
            [done] {
                if (done)
                    done();
            },
            Qt::QueuedConnection);
    });
}

void LocalAIModelServices::cancelWorkerIdleShutdown() { m_client.cancelIdleShutdown(); }

void LocalAIModelServices::markModelUnloaded()
{
    LocalAIModelLoadMonitor::shared().setState(LocalAIModelLoadState::unloaded());
}

} // namespace zavovoz
