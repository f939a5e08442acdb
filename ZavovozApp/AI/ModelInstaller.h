#pragma once
// Knows which local models are present, installs and removes downloaded model files, tracks
// the system model's availability and records the active catalogue entry ("LocalAIActiveModelID").
// One install at a time per process; a lock file per entry keeps two processes from
// installing the same entry. A finished download is checked and moved into place in one rename,
// so an installed file is never half written. Main thread; one per process.

#include "AI/AppleIntelligenceAvailability.h"
#include "AI/LocalModelManifest.h"
#include "AI/ModelInstallState.h"

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace zavovoz {

class LocalAIWorkerClient;
class ModelDownloadSession;

class ModelInstaller : public QObject {
    Q_OBJECT
public:
    // Failures of an install that are no cancellation, for the analytics service.
    using ErrorReporter = std::function<void(const std::exception& error)>;

    // The worker client must outlive the installer.
    explicit ModelInstaller(LocalAIWorkerClient& worker, QObject* parent = nullptr);
    ~ModelInstaller() override;

    const ModelInstallState& state() const { return m_state; }
    const std::optional<QString>& installedModelURL() const { return m_installedModelURL; }
    AppleIntelligenceAvailability appleIntelligenceAvailability() const { return m_appleIntelligenceAvailability; }
    const LocalModelManifest& selectedManifest() const { return m_selectedManifest; }
    // Followed by refreshInstallState().
    void setSelectedManifest(const LocalModelManifest& entry);
    // An install task runs (from install() until it has ended).
    bool hasInstallTask() const { return m_installTask.has_value(); }
    void setErrorReporter(ErrorReporter reporter) { m_errorReporter = std::move(reporter); }

    static QString activeModelID();
    static LocalModelManifest activeManifest();
    static bool isInstalled(const LocalModelManifest& entry);
    bool canRun(const LocalModelManifest& entry) const;
    AppleIntelligenceAvailability availability(const LocalModelManifest& entry) const;
    bool isSystemModelSelected() const;
    std::optional<LocalModelManifest> recommendedManifest() const;
    // Linux on x86_64 or aarch64: the machines the model servers run on.
    static bool isSupportedMachine();

    void refreshAppleIntelligenceAvailability();
    void refreshInstallState();
    void reconcileActiveModel();
    void install(const LocalModelManifest& entry);
    void installSelectedModel();
    void cancelInstall();
    void remove(const LocalModelManifest& entry);
    void activate(const QString& modelID);

signals:
    // After any observed field or the stored active model changed.
    void changed();
    // An install task ended, whichever way.
    void installTaskEnded();

private:
    struct InstallTask {
        quint64 generation = 0;
        LocalModelManifest entry;
        int lockDescriptor = -1;
        bool cancelled = false;
    };

    void setState(const ModelInstallState& state);
    void setInstalledModelURL(const std::optional<QString>& url);
    void storeActiveModel(const std::optional<QString>& id);
    void stopWorker(std::function<void()> then);
    void discardPartialDownload();
    void cancelRunningInstall();

    void runInstall(quint64 generation);
    void checkDiskSpace(quint64 generation);
    void startDownload(quint64 generation);
    void validateDownload(quint64 generation);
    void placeValidatedFile(quint64 generation, const QString& problem);
    bool isCurrent(quint64 generation) const;
    void endInstall(quint64 generation, std::exception_ptr failure);
    void releaseLock();

    LocalAIWorkerClient& m_worker;
    ModelInstallState m_state;
    std::optional<QString> m_installedModelURL;
    AppleIntelligenceAvailability m_appleIntelligenceAvailability = AppleIntelligenceAvailability::checking;
    LocalModelManifest m_selectedManifest;
    std::optional<InstallTask> m_installTask;
    quint64 m_nextGeneration = 0;
    ModelDownloadSession* m_activeDownload = nullptr;
    std::unique_ptr<QNetworkAccessManager> m_network;
    ErrorReporter m_errorReporter;
};

namespace ModelInstallerMessages {
inline constexpr auto couldNotStartDownload = "Local AI could not start the model download.";
inline constexpr auto alreadyDownloading = "Local AI is already downloading in another app window.";
inline constexpr auto doesNotSupportInstall = "This model does not support install.";
inline constexpr auto couldNotInstall = "Local AI could not be installed.";
inline constexpr auto couldNotRemove = "The Model could not be removed.";
inline constexpr auto notEnoughSpace = "There is not enough free disk space for this model.";
inline constexpr auto failedCheck = "The downloaded model file did not pass its check.";
} // namespace ModelInstallerMessages

} // namespace zavovoz
