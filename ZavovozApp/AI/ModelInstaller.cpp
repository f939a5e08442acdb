/*
 * Takes a model file from download to its final place and keeps the shown state and the stored
 * active model in step with the disk. An install is a chain of steps on the main thread, from
 * runInstall() through disk check, download and validation to the rename; endInstall() closes it.
 * The steps share one InstallTask: its generation exposes late callbacks, its flag carries a
 * cancellation to the next step, and its descriptor holds the lock.
 */
#include "AI/ModelInstaller.h"

#include "AI/LocalAIError.h"
#include "AI/LocalAIPlatform.h"
#include "AI/LocalAIWorkerClient.h"
#include "AI/ModelDownloadSession.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSettings>
#include <QStorageInfo>
#include <QSysInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

namespace zavovoz {

namespace {

constexpr auto activeModelSettingKey = "LocalAIActiveModelID";
// Room left on the disk beside the model, for the rest of the system.
constexpr qint64 freeSpaceMargin = 256LL * 1024 * 1024;

QSettings installerSettings()
{
    return QSettings(LocalAIPlatform::settingsOrganization(), LocalAIPlatform::settingsOrganization());
}

QString downloadsFolder() { return QDir(LocalAIPlatform::dataFolder()).filePath(QStringLiteral("LocalAI/Downloads")); }

bool isDownloadedFile(const LocalModelManifest& entry) { return entry.delivery == LocalModelDelivery::downloadedFile; }

// Empty when the file is the model; else why it is not, and whether it is beyond repair.
struct FileCheck {
    QString problem;
    bool discard = false;
};

// Runs on a pool thread, so it touches no installer state. A file that is too short or unreadable
// is kept for a later resume; one that is too long or has the wrong hash is marked for discard.
// With 1000 bytes expected, 900 keeps the file and 1001 discards it. An absent size or checksum
// skips that test.
FileCheck checkDownloadedFile(const QString& path, std::optional<qint64> expectedBytes, std::optional<QString> checksum)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { QString::fromLatin1(ModelDownloadMessages::didNotFinish), false };
    const qint64 size = file.size();
    if (expectedBytes && size < *expectedBytes)
        return { QString::fromLatin1(ModelDownloadMessages::didNotFinish), false };
    if (expectedBytes && size > *expectedBytes)
        return { QString::fromLatin1(ModelInstallerMessages::failedCheck), true };
    if (checksum) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!hash.addData(&file))
            return { QString::fromLatin1(ModelDownloadMessages::didNotFinish), false };
        if (QString::fromLatin1(hash.result().toHex()).compare(checksum->trimmed(), Qt::CaseInsensitive) != 0)
            return { QString::fromLatin1(ModelInstallerMessages::failedCheck), true };
    }
    return {};
}

} // namespace

ModelInstaller::ModelInstaller(LocalAIWorkerClient& worker, QObject* parent)
    : QObject(parent)
    , m_worker(worker)
    , m_selectedManifest(LocalModelManifest::defaultEntry())
    , m_network(std::make_unique<QNetworkAccessManager>())
{
    // canRun() reads the availability, so it is set before the stored model is reconciled;
    // otherwise a stored system model would count as not runnable and be replaced.
    m_appleIntelligenceAvailability = currentAppleIntelligenceAvailability();
    reconcileActiveModel();
    refreshInstallState();
}

ModelInstaller::~ModelInstaller()
{
    // As a child object the session would be deleted by ~QObject too, but only after m_network and
    // the other members it works with are gone. The lock descriptor is a plain int that nothing
    // else closes.
    delete m_activeDownload;
    releaseLock();
}

void ModelInstaller::setSelectedManifest(const LocalModelManifest& entry)
{
    if (!(m_selectedManifest == entry)) {
        m_selectedManifest = entry;
        emit changed();
    }
    refreshInstallState();
}

QString ModelInstaller::activeModelID() { return LocalModelManifest::activeModelID(); }

LocalModelManifest ModelInstaller::activeManifest() { return LocalModelManifest::activeManifest(); }

bool ModelInstaller::isInstalled(const LocalModelManifest& entry) { return entry.isInstalled(); }

// A downloaded entry of the first three runtimes needs only its file. Without a file to download,
// only the system model can run, and only while available. The llama.cpp server needs both its
// runtime and the file.
bool ModelInstaller::canRun(const LocalModelManifest& entry) const
{
    switch (entry.runtime) {
    case LocalAIRuntime::liteRTLM:
    case LocalAIRuntime::mock:
    case LocalAIRuntime::foundationModels:
        if (isDownloadedFile(entry))
            return isInstalled(entry);
        return entry.runtime == LocalAIRuntime::foundationModels
            && m_appleIntelligenceAvailability == AppleIntelligenceAvailability::available;
    case LocalAIRuntime::llamaCppServer:
        return LocalAIWorkerClient::isLlamaCppRuntimeAvailable() && isDownloadedFile(entry) && isInstalled(entry);
    case LocalAIRuntime::mlxServer:
        break;
    }
    return false;
}

AppleIntelligenceAvailability ModelInstaller::availability(const LocalModelManifest& entry) const
{
    return entry.runtime == LocalAIRuntime::foundationModels ? m_appleIntelligenceAvailability
                                                             : AppleIntelligenceAvailability::available;
}

bool ModelInstaller::isSystemModelSelected() const
{
    return m_selectedManifest.delivery == LocalModelDelivery::systemFoundationModel;
}

// Picks the highest rating; the strict comparison lets the earlier catalogue entry win a tie, so
// ratings 3, 5, 5 give the second entry. None when the machine is unsupported or no entry
// qualifies.
std::optional<LocalModelManifest> ModelInstaller::recommendedManifest() const
{
    if (!isSupportedMachine())
        return std::nullopt;
    std::optional<LocalModelManifest> best;
    for (const LocalModelManifest& entry : LocalModelManifest::catalog()) {
        // The system model does not exist here; the other runtimes only where they are present.
        if (!isDownloadedFile(entry) || entry.runtime == LocalAIRuntime::mlxServer)
            continue;
        if (entry.runtime == LocalAIRuntime::llamaCppServer && !LocalAIWorkerClient::isLlamaCppRuntimeAvailable())
            continue;
        if (!best || entry.intelligenceRating > best->intelligenceRating)
            best = entry;
    }
    return best;
}

bool ModelInstaller::isSupportedMachine()
{
    const QString architecture = QSysInfo::currentCpuArchitecture();
    return QSysInfo::kernelType() == QLatin1String("linux")
        && (architecture == QLatin1String("x86_64") || architecture == QLatin1String("arm64"));
}

void ModelInstaller::refreshAppleIntelligenceAvailability()
{
    const AppleIntelligenceAvailability value = currentAppleIntelligenceAvailability();
    if (value == m_appleIntelligenceAvailability)
        return;
    m_appleIntelligenceAvailability = value;
    emit changed();
    if (m_selectedManifest.runtime == LocalAIRuntime::foundationModels)
        refreshInstallState();
}

// The order of the tests matters: an installed file wins over a running step, a running step is
// left alone, and the rest, a failure included, becomes not installed. A caller that wants a
// failure to stay visible must not refresh after setting it.
void ModelInstaller::refreshInstallState()
{
    reconcileActiveModel();
    if (!isDownloadedFile(m_selectedManifest)) {
        setInstalledModelURL(std::nullopt);
        setState(canRun(m_selectedManifest) ? ModelInstallState::installed() : ModelInstallState::notInstalled());
        return;
    }
    if (isInstalled(m_selectedManifest)) {
        setInstalledModelURL(m_selectedManifest.modelFilePath());
        setState(ModelInstallState::installed());
        return;
    }
    if (m_state.isInProgress())
        return;
    setInstalledModelURL(std::nullopt);
    setState(ModelInstallState::notInstalled());
}

// Keeps a stored choice that can run, else stores the first catalogue entry that can, and clears
// the setting when none can. With nothing stored, nothing is chosen.
void ModelInstaller::reconcileActiveModel()
{
    const QVariant stored = installerSettings().value(QLatin1String(activeModelSettingKey));
    if (!stored.isValid())
        return;
    const QString storedID = stored.toString();
    if (const std::optional<LocalModelManifest> entry = LocalModelManifest::lookup(storedID); entry && canRun(*entry))
        return;
    for (const LocalModelManifest& entry : LocalModelManifest::catalog()) {
        if (canRun(entry)) {
            if (entry.id != storedID)
                storeActiveModel(entry.id);
            return;
        }
    }
    if (!storedID.isEmpty())
        storeActiveModel(std::nullopt);
}

void ModelInstaller::install(const LocalModelManifest& entry)
{
    if (!isDownloadedFile(entry))
        return;
    setSelectedManifest(entry);
    if (m_installTask)
        return;
    // If task 4 is removed while its file is being checked and task 5 starts, the late answer for
    // 4 fails isCurrent() and is dropped.
    const quint64 generation = ++m_nextGeneration;
    m_installTask = InstallTask { generation, entry, -1, false };
    emit changed();
    QMetaObject::invokeMethod(
        this, [this, generation] { runInstall(generation); }, Qt::QueuedConnection);
}

void ModelInstaller::installSelectedModel()
{
    if (isDownloadedFile(m_selectedManifest))
        install(m_selectedManifest);
}

// Only asks the task to stop. A task still queued or validating lives on until its next step finds
// the flag and ends it as cancelled.
void ModelInstaller::cancelRunningInstall()
{
    if (m_installTask)
        m_installTask->cancelled = true;
    // The download's cancellation may end the task at once.
    if (m_activeDownload)
        m_activeDownload->cancel();
}

void ModelInstaller::cancelInstall()
{
    // If this already ended the task, endInstall() has left the progress state and removed the
    // partial file, and the block below is skipped. During validation the block does that work
    // ahead of the task's end.
    cancelRunningInstall();
    if (m_state.isInProgress()) {
        // A cancelled install shows what is on disk, not the step it was in.
        setState(ModelInstallState::notInstalled());
        discardPartialDownload();
    }
}

void ModelInstaller::discardPartialDownload()
{
    if (m_activeDownload) {
        m_activeDownload->deleteLater();
        m_activeDownload = nullptr;
    }
    // The task's own entry comes first, because the selection may have moved to another model
    // during the install. So endInstall() must call this before it resets the task.
    const LocalModelManifest& entry = m_installTask ? m_installTask->entry : m_selectedManifest;
    QFile::remove(entry.partialDownloadURL());
    refreshInstallState();
}

void ModelInstaller::remove(const LocalModelManifest& entry)
{
    // Read before cancelling, which can clear the task on the spot.
    const bool wasInstalling = m_installTask.has_value();
    cancelRunningInstall();
    // Still set when no running download was there to end it, as in validation. The lock goes
    // first because its descriptor lives in the task.
    if (m_installTask) {
        releaseLock();
        m_installTask.reset();
        emit installTaskEnded();
    }
    if (wasInstalling) {
        if (m_state.isInProgress())
            setState(ModelInstallState::notInstalled());
        discardPartialDownload();
    }
    // The file is deleted only after the worker has answered the shutdown. The entry is copied
    // because the caller's reference may be dead by then.
    stopWorker([this, entry] {
        const QString path = entry.modelFilePath();
        const QFileInfo file(path);
        // exists() follows links and is false for a dangling one, hence the second test. A link is
        // removed itself, since removeRecursively() would empty the folder it points to. A path
        // with nothing there counts as removed.
        if (file.exists() || file.isSymLink()) {
            const bool deleted
                = file.isDir() && !file.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
            if (!deleted) {
                setState(ModelInstallState::failed(QString::fromLatin1(ModelInstallerMessages::couldNotRemove)));
                return;
            }
        }
        setInstalledModelURL(std::nullopt);
        reconcileActiveModel();
        refreshInstallState();
    });
}

void ModelInstaller::activate(const QString& modelID)
{
    const std::optional<LocalModelManifest> entry = LocalModelManifest::lookup(modelID);
    if (!entry || entry->runtime == LocalAIRuntime::mlxServer
        || (entry->runtime == LocalAIRuntime::llamaCppServer && !LocalAIWorkerClient::isLlamaCppRuntimeAvailable())
        || !canRun(*entry)) {
        emit changed();
        return;
    }
    if (activeModelID() == modelID)
        return;
    storeActiveModel(modelID);
    stopWorker({});
}

void ModelInstaller::setState(const ModelInstallState& state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit changed();
}

void ModelInstaller::setInstalledModelURL(const std::optional<QString>& url)
{
    if (m_installedModelURL == url)
        return;
    m_installedModelURL = url;
    emit changed();
}

void ModelInstaller::storeActiveModel(const std::optional<QString>& id)
{
    QSettings settings = installerSettings();
    if (id)
        settings.setValue(QLatin1String(activeModelSettingKey), *id);
    else
        settings.remove(QLatin1String(activeModelSettingKey));
    settings.sync();
    emit changed();
}

void ModelInstaller::stopWorker(std::function<void()> then)
{
    m_worker.cancelIdleShutdown();
    // The worker's thread answers; the installer may be gone by then, so the answer goes to the
    // application's thread and looks for it there.
    m_worker.shutdownLater([installer = QPointer<ModelInstaller>(this), then = std::move(then)] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [installer, then] {
                if (installer && then)
                    then();
            },
            Qt::QueuedConnection);
    });
}

bool ModelInstaller::isCurrent(quint64 generation) const
{
    return m_installTask && m_installTask->generation == generation;
}

void ModelInstaller::runInstall(quint64 generation)
{
    if (!isCurrent(generation))
        return;
    if (m_installTask->cancelled) {
        endInstall(generation, std::make_exception_ptr(ModelDownloadCancelled()));
        return;
    }
    // The selection may have changed since install() queued this step; the latest one is
    // installed. Later steps use the task's copy, whatever is selected by then.
    m_installTask->entry = m_selectedManifest;
    const LocalModelManifest entry = m_installTask->entry;
    if (!QDir().mkpath(downloadsFolder())) {
        endInstall(generation,
            std::make_exception_ptr(
                LocalAIError::runtimeFailed(QString::fromLatin1(ModelInstallerMessages::couldNotInstall))));
        return;
    }
    const QByteArray lockPath = QFile::encodeName(entry.installLockURL());
    // O_CLOEXEC keeps child processes from inheriting the descriptor, which would hold the lock
    // even after this process had died.
    const int descriptor = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        endInstall(generation,
            std::make_exception_ptr(
                LocalAIError::runtimeFailed(QString::fromLatin1(ModelInstallerMessages::couldNotStartDownload))));
        return;
    }
    // LOCK_NB makes a busy lock fail at once, where waiting would freeze the main thread. The
    // kernel drops the lock when its holder exits, so a leftover lock file blocks nobody.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        endInstall(generation,
            std::make_exception_ptr(
                LocalAIError::runtimeFailed(QString::fromLatin1(ModelInstallerMessages::alreadyDownloading))));
        return;
    }
    m_installTask->lockDescriptor = descriptor;
    // install() tested its own entry, but the selection taken above may be another. The null
    // failure makes endInstall() keep the state set here.
    if (!isDownloadedFile(m_selectedManifest)) {
        setState(ModelInstallState::failed(QString::fromLatin1(ModelInstallerMessages::doesNotSupportInstall)));
        endInstall(generation, nullptr);
        return;
    }
    setState(ModelInstallState::checkingSystem());
    if (!isSupportedMachine()) {
        endInstall(generation, std::make_exception_ptr(LocalAIError(LocalAIError::Case::unsupportedHardware)));
        return;
    }
    checkDiskSpace(generation);
}

void ModelInstaller::checkDiskSpace(quint64 generation)
{
    const LocalModelManifest entry = m_installTask->entry;
    setState(ModelInstallState::checkingDiskSpace());
    // Bytes already in the partial file need no new space: with 3,000,000,000 expected and
    // 1,000,000,000 present, 2,268,435,456 must be free, margin included. An unknown size asks for
    // the margin alone, and a volume that cannot be queried skips the test.
    const QFileInfo partial(entry.partialDownloadURL());
    const qint64 present = partial.isFile() ? partial.size() : 0;
    const qint64 missing = entry.expectedBytes ? std::max<qint64>(0, *entry.expectedBytes - present) : 0;
    const QStorageInfo volume(downloadsFolder());
    if (volume.isValid() && volume.bytesAvailable() >= 0 && volume.bytesAvailable() < missing + freeSpaceMargin) {
        endInstall(generation,
            std::make_exception_ptr(
                LocalAIError::runtimeFailed(QString::fromLatin1(ModelInstallerMessages::notEnoughSpace))));
        return;
    }
    startDownload(generation);
}

void ModelInstaller::startDownload(quint64 generation)
{
    const LocalModelManifest entry = m_installTask->entry;
    const std::optional<QUrl> source = entry.downloadURL();
    if (!source) {
        endInstall(generation,
            std::make_exception_ptr(
                LocalAIError::runtimeFailed(QString::fromLatin1(ModelInstallerMessages::couldNotStartDownload))));
        return;
    }
    const QString partialPath = entry.partialDownloadURL();
    const auto reportProgress = [this, generation](qint64 written, std::optional<qint64> total) {
        if (!isCurrent(generation) || m_installTask->cancelled)
            return;
        // 750 of 1000 bytes give 0.75; an unknown or zero total gives 0.
        const double progress = total && *total > 0
            ? std::clamp(static_cast<double>(written) / static_cast<double>(*total), 0.0, 1.0)
            : 0.0;
        setState(ModelInstallState::downloading(progress, written, total));
    };
    const QFileInfo partial(partialPath);
    reportProgress(partial.isFile() ? partial.size() : 0, entry.expectedBytes);
    m_activeDownload = new ModelDownloadSession(*source, partialPath, entry.expectedBytes, reportProgress, this);
    m_activeDownload->start(*m_network, [this, generation](std::exception_ptr failure) {
        if (!isCurrent(generation))
            return;
        // The flag counts even when the transfer itself succeeded.
        if (failure || m_installTask->cancelled) {
            endInstall(generation, failure ? failure : std::make_exception_ptr(ModelDownloadCancelled()));
            return;
        }
        validateDownload(generation);
    });
}

void ModelInstaller::validateDownload(quint64 generation)
{
    // The check gets copies of path, size and checksum, as the task may be gone while the thread
    // reads. Passing `this` to then() brings the answer back to the installer's thread and drops
    // it if the installer is destroyed.
    const LocalModelManifest entry = m_installTask->entry;
    setState(ModelInstallState::validating());
    // A checksum of gigabytes is read off the main thread.
    QtConcurrent::run([path = entry.partialDownloadURL(), expected = entry.expectedBytes,
                          checksum = entry.checksumSHA256] {
        return checkDownloadedFile(path, expected, checksum);
    }).then(this, [this, generation](const FileCheck& check) {
        if (!isCurrent(generation))
            return;
        if (m_installTask->cancelled) {
            endInstall(generation, std::make_exception_ptr(ModelDownloadCancelled()));
            return;
        }
        if (check.discard)
            QFile::remove(m_installTask->entry.partialDownloadURL());
        placeValidatedFile(generation, check.problem);
    });
}

void ModelInstaller::placeValidatedFile(quint64 generation, const QString& problem)
{
    if (!problem.isEmpty()) {
        endInstall(generation, std::make_exception_ptr(LocalAIError::runtimeFailed(problem)));
        return;
    }
    const LocalModelManifest entry = m_installTask->entry;
    const QString destination = entry.modelFilePath();
    const QFileInfo existing(destination);
    // An empty folder in the way is no model; a stale file is replaced by the rename.
    if (existing.isDir() && !existing.isSymLink())
        QDir().rmdir(destination);
    const QByteArray from = QFile::encodeName(entry.partialDownloadURL());
    const QByteArray to = QFile::encodeName(destination);
    // std::rename replaces an existing file in one step, where QFile::rename would refuse. It
    // fails on a folder that still has content or across file systems, and the partial file then
    // stays.
    if (!QDir().mkpath(existing.path()) || std::rename(from.constData(), to.constData()) != 0) {
        endInstall(generation,
            std::make_exception_ptr(
                LocalAIError::runtimeFailed(QString::fromLatin1(ModelInstallerMessages::couldNotInstall))));
        return;
    }
    // Another model may have been selected meanwhile. The progress state must be left either way,
    // or refreshInstallState() could take it for a running step and keep it.
    if (m_selectedManifest.id == entry.id) {
        setInstalledModelURL(destination);
        setState(ModelInstallState::installed());
    } else {
        setState(ModelInstallState::notInstalled());
    }
    refreshInstallState();
    endInstall(generation, nullptr);
}

// A cancellation deletes the partial file; after another failure this leaves it alone, so a new
// install can resume what is there. A null failure leaves the state as the caller set it.
void ModelInstaller::endInstall(quint64 generation, std::exception_ptr failure)
{
    if (!isCurrent(generation))
        return;
    releaseLock();
    if (isDownloadCancellation(failure)) {
        if (m_state.isInProgress())
            setState(ModelInstallState::notInstalled());
        discardPartialDownload();
    } else if (failure) {
        QString message;
        // ZavovozError is itself a std::exception, so its handler must come first to use
        // description(). Anything else is not reported and gets the general message.
        try {
            std::rethrow_exception(failure);
        } catch (const ZavovozError& error) {
            message = error.description();
            if (m_errorReporter)
                m_errorReporter(error);
        } catch (const std::exception& error) {
            message = QString::fromUtf8(error.what());
            if (m_errorReporter)
                m_errorReporter(error);
        } catch (...) {
        }
        if (message.isEmpty())
            message = QString::fromLatin1(ModelInstallerMessages::couldNotInstall);
        setState(ModelInstallState::failed(message));
    }
    // deleteLater(), because this can run inside the session's own completion call, where a direct
    // delete would destroy an object still in use.
    if (m_activeDownload) {
        m_activeDownload->deleteLater();
        m_activeDownload = nullptr;
    }
    // Cleared before the signals, so a slot sees hasInstallTask() false and can start the next
    // install.
    m_installTask.reset();
    emit changed();
    emit installTaskEnded();
}

// Must run before the task is reset, or the descriptor is lost with the lock still held. The -1
// makes a second call do nothing instead of closing a number the system may have reused.
void ModelInstaller::releaseLock()
{
    if (!m_installTask || m_installTask->lockDescriptor < 0)
        return;
    ::flock(m_installTask->lockDescriptor, LOCK_UN);
    ::close(m_installTask->lockDescriptor);
    m_installTask->lockDescriptor = -1;
}

} // namespace zavovoz
