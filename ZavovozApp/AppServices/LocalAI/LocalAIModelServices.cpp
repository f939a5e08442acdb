#include "AppServices/LocalAI/LocalAIModelServices.h"

#include "AI/LocalAIModelLoadMonitor.h"
#include "AI/LocalAIWorkerClient.h"
#include "AI/LocalModelManifest.h"
#include "AI/ModelInstaller.h"
#include "AppServices/Analytics/AnalyticsService.h"

#include <QCoreApplication>
#include <QPointer>

namespace zavovoz {

LocalAIModelServices::LocalAIModelServices(LocalAIWorkerClient& client)
    : m_client(client)
    , m_context(std::make_unique<QObject>())
{
}

ModelInstaller& LocalAIModelServices::installer() const
{
    if (!m_installer) {
        m_installer = std::make_unique<ModelInstaller>(m_client);
        m_installer->setErrorReporter([](const std::exception& error) {
            AnalyticsService::shared().captureError(AnalyticsErrorArea::localAI,
                QStringLiteral("local_ai_model_install"), AnalyticsErrorSeverity::error, error,
                AnalyticsErrorOptions { false, std::nullopt, std::nullopt, {} });
        });
    }
    return *m_installer;
}

LocalAIModelServices::~LocalAIModelServices() = default;

bool LocalAIModelServices::isInstalling() const
{
    // An installer not made yet has started nothing.
    return m_installer && (m_installer->hasInstallTask() || m_installer->state().isInProgress());
}

void LocalAIModelServices::onInstallStateChange(QObject* context, std::function<void()> handler)
{
    QObject::connect(&installer(), &ModelInstaller::changed, context, std::move(handler));
}

bool LocalAIModelServices::canRunActiveModel() const
{
    const LocalModelManifest entry = LocalModelManifest::activeManifest();
    return !entry.unsupportedRuntimeMessage() && installer().canRun(entry);
}

void LocalAIModelServices::cancelInstall()
{
    if (m_installer)
        m_installer->cancelInstall();
}

void LocalAIModelServices::refreshInstallState() { installer().refreshInstallState(); }

void LocalAIModelServices::waitForCancelledInstall(std::function<void()> done)
{
    if (!m_installer || !m_installer->hasInstallTask()) {
        if (done)
            done();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        m_installer.get(), &ModelInstaller::installTaskEnded, m_context.get(), [connection, done = std::move(done)] {
            QObject::disconnect(*connection);
            if (done)
                done();
        });
}

void LocalAIModelServices::shutdownWorker(std::function<void()> done)
{
    // The worker's thread answers: the answer goes to the application's thread and is dropped
    // there when this object is gone before the worker stopped.
    m_client.shutdownLater([context = QPointer<QObject>(m_context.get()), done = std::move(done)] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [context, done] {
                if (context && done)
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

void LocalAIModelServices::refreshAppleIntelligenceAvailability()
{
    installer().refreshAppleIntelligenceAvailability();
}

} // namespace zavovoz
