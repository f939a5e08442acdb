// The install state machine against a fake model hub on 127.0.0.1: progress, placing the file,
// resuming a half-written download after a restart, truncated and damaged downloads, cancel,
// the lock held by another process, remove and activate, and the system model's state.

#include "FakeModelHub.h"
#include "LocalAIClientFixture.h"

#include "AI/AppleIntelligenceAvailability.h"
#include "AI/LocalAIPlatform.h"
#include "AI/LocalModelManifest.h"
#include "AI/ModelInstaller.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>

#include <sys/stat.h>

namespace zavovoz {
// GoogleTest looks this printer up by argument type, so it must stay in the namespace of
// ModelInstallState; moved into the testing namespace it would not be found. A failed comparison
// then shows the case number, the byte count and the quoted message.
void PrintTo(const ModelInstallState& state, std::ostream* stream)
{
    *stream << "case " << int(state.stateCase) << " " << state.downloadedBytes << " \"" << state.message.toStdString()
            << '"';
}
} // namespace zavovoz

namespace zavovoz::testing {
namespace {

// The body that the hub serves and the size and checksum in `entry` come from the same bytes. A
// test that changes one without the other therefore creates a damaged download. Installers are
// made by the tests, not in SetUp, so that files and settings can be prepared first.
class ModelInstallerTest : public LocalAIFixture {
protected:
    void SetUp() override
    {
        LocalAIFixture::SetUp();
        // 3 * 1024 * 1024 + 123 is 3145851 bytes: more than the 512 KiB and 1 MiB points at which
        // tests stop the transfer, and not a round number of blocks. The content is undefined
        // until the loop below has filled it.
        QByteArray bytes(3 * 1024 * 1024 + 123, Qt::Uninitialized);
        // The fixed seed gives the same bytes and the same checksum in each run, so a failure can
        // be repeated.
        QRandomGenerator generator(64);
        for (char& byte : bytes)
            byte = static_cast<char>(generator.bounded(256));
        entry = LocalModelManifest::defaultEntry();
        entry.expectedBytes = bytes.size();
        entry.checksumSHA256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        hub.body = bytes;
        hub.path = QUrl(entry.downloadURL()->toString()).path();
        // The temporary settings object writes its value out when it is destroyed at the end of
        // this statement, before an installer exists that could read it.
        QSettings(LocalAIPlatform::settingsOrganization(), LocalAIPlatform::settingsOrganization())
            .setValue(QStringLiteral("Zavovoz.localAI.modelHubBaseURL"), hub.baseURL());
        // Read once more now that the hub's address is stored, so the fake answers at the path the
        // entry gives under that setting. This value replaces the one assigned above.
        hub.path = entry.downloadURL()->path();
    }

    // The callbacks capture the fixture, so the installer must not outlive the test body. Calling
    // this again makes a second installer over the same files and settings, which is how a restart
    // is played.
    std::unique_ptr<ModelInstaller> makeInstaller()
    {
        auto installer = std::make_unique<ModelInstaller>(worker);
        installer->setErrorReporter(
            [this](const std::exception& error) { reported.append(QString::fromUtf8(error.what())); });
        // The raw pointer is captured because the unique_ptr is moved out on return. With the
        // installer itself as context, the connection ends when the installer does. A signal that
        // brings no new state adds nothing to `seen`.
        QObject::connect(installer.get(), &ModelInstaller::changed, installer.get(), [this, raw = installer.get()] {
            if (seen.isEmpty() || !(seen.last() == raw->state()))
                seen.append(raw->state());
        });
        return installer;
    }

    // True means that the task has ended, whether installed or failed, so callers still have to
    // check `state()`. False means that it was still running when the wait gave up.
    bool installAndWait(ModelInstaller& installer)
    {
        installer.install(entry);
        return spinUntil([&] { return !installer.hasInstallTask(); });
    }

    // A file that cannot be opened reads as empty, so a comparison with the hub's body fails
    // instead of stopping the test.
    QByteArray fileAt(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool sawCase(ModelInstallState::Case stateCase) const
    {
        return std::any_of(
            seen.begin(), seen.end(), [&](const ModelInstallState& state) { return state.stateCase == stateCase; });
    }

    LocalAIWorkerClient worker;
    FakeModelHub hub;
    LocalModelManifest entry;
    // Shared by the installers of one test, so states from before a played restart stay in the
    // list.
    QList<ModelInstallState> seen;
    QStringList reported;
};

TEST_F(ModelInstallerTest, DownloadsWithProgressChecksAndPlacesTheFile)
{
    auto installer = makeInstaller();
    EXPECT_EQ(installer->state(), ModelInstallState::notInstalled());
    ASSERT_TRUE(installAndWait(*installer));

    EXPECT_EQ(installer->state(), ModelInstallState::installed()) << installer->state().message.toStdString();
    EXPECT_EQ(installer->installedModelURL(), entry.modelFilePath());
    EXPECT_EQ(fileAt(entry.modelFilePath()), hub.body);
    EXPECT_FALSE(QFileInfo::exists(entry.partialDownloadURL()));
    struct stat lockFacts { };
    // The lock file is still there after the install has ended. The mask drops the file type bits
    // and leaves the permissions, which must be read and write for the owner alone.
    ASSERT_EQ(::stat(QFile::encodeName(entry.installLockURL()).constData(), &lockFacts), 0);
    EXPECT_EQ(lockFacts.st_mode & 0777, 0600u);

    // Checks that these states were passed through, not their order; the final state was checked
    // above.
    for (const auto stateCase : { ModelInstallState::Case::checkingSystem, ModelInstallState::Case::checkingDiskSpace,
             ModelInstallState::Case::downloading, ModelInstallState::Case::validating })
        EXPECT_TRUE(sawCase(stateCase)) << int(stateCase);
    // Starting at -1 lets the first progress report be 0 bytes.
    qint64 lastBytes = -1;
    for (const ModelInstallState& state : seen) {
        if (state.stateCase != ModelInstallState::Case::downloading)
            continue;
        EXPECT_GE(state.downloadedBytes, lastBytes);
        EXPECT_EQ(state.totalBytes, hub.body.size());
        EXPECT_GE(state.progress, 0.0);
        EXPECT_LE(state.progress, 1.0);
        lastBytes = state.downloadedBytes;
    }
    // The last progress report must be the full 3145851 bytes. If no downloading state had been
    // seen, this would still be -1 and fail.
    EXPECT_EQ(lastBytes, hub.body.size());
    EXPECT_TRUE(reported.isEmpty());
    // Asked with a fresh default entry, without the size and checksum that the fixture put into
    // its own copy.
    EXPECT_TRUE(installer->canRun(LocalModelManifest::defaultEntry()));
}

TEST_F(ModelInstallerTest, ATruncatedDownloadResumesAfterARestart)
{
    // The first round has a server that continues at the requested offset, the second one that
    // ignores the range and sends the whole body. In the second the partial bytes must be
    // replaced: appending would give 1048576 + 3145851 = 4194427 bytes.
    for (const bool serverHonoursRange : { true, false }) {
        SCOPED_TRACE(serverHonoursRange);
        // The first round leaves an installed model behind, and the second must start without one.
        QFile::remove(entry.modelFilePath());
        hub.rangeHeaders.clear();
        hub.honourRange = true;
        hub.closeAfter = 1024 * 1024;
        {
            // Destroying this installer at the end of the block stands for the process going away.
            // What the next one knows comes from the disk and the settings.
            auto installer = makeInstaller();
            ASSERT_TRUE(installAndWait(*installer));
            EXPECT_EQ(installer->state().stateCase, ModelInstallState::Case::failed);
            EXPECT_TRUE(installer->state().message.startsWith(QStringLiteral("The model could not be downloaded")))
                << installer->state().message.toStdString();
            EXPECT_EQ(reported.size(), 1);
            EXPECT_FALSE(ModelInstaller::isInstalled(entry));
            // A broken connection keeps what had arrived, byte for byte, since the resume below
            // builds on it.
            EXPECT_EQ(fileAt(entry.partialDownloadURL()), hub.body.left(1024 * 1024));
        }
        // A new process finds only the half-written download, which is no model.
        hub.closeAfter.reset();
        hub.honourRange = serverHonoursRange;
        auto installer = makeInstaller();
        EXPECT_EQ(installer->state(), ModelInstallState::notInstalled());
        EXPECT_FALSE(installer->installedModelURL());
        ASSERT_TRUE(installAndWait(*installer));
        EXPECT_EQ(installer->state(), ModelInstallState::installed()) << installer->state().message.toStdString();
        // The range starts at the first missing byte, counted from zero. That equals the size of
        // the partial file, 1024 * 1024 = 1048576, and is requested in both rounds.
        EXPECT_EQ(hub.rangeHeaders.last(), QByteArray("bytes=1048576-"));
        EXPECT_EQ(fileAt(entry.modelFilePath()), hub.body);
        // The next round again expects exactly one report.
        reported.clear();
    }
}

TEST_F(ModelInstallerTest, RefusesDamagedFilesAndServerErrors)
{
    // Flipping one bit leaves the length right, so the checksum has to catch it. Three extra bytes
    // go past the expected size, and the 404 must put its status into the message.
    const struct {
        const char* name;
        std::function<void()> arrange;
        QString message;
        // False asks that the partial file be missing or empty afterwards. With true, the size
        // limit below is what gets checked.
        bool partialKept;
    } cases[] = {
        { "checksum", [&] { hub.body[100] = static_cast<char>(hub.body[100] ^ 1); },
            QStringLiteral("The downloaded model file did not pass its check."), false },
        { "longer", [&] { hub.body.append("xyz"); },
            QStringLiteral("The downloaded model file is larger than expected."), true },
        { "missing", [&] { hub.status = 404; }, QStringLiteral("The model could not be downloaded (HTTP status 404)."),
            false },
    };
    // QByteArray shares its data until written to, so the changes made by a row detach `hub.body`
    // and leave this copy as it was.
    const QByteArray original = hub.body;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        hub.body = original;
        hub.status = 200;
        // A partial file left by the row before would turn this download into a resume.
        QFile::remove(entry.partialDownloadURL());
        row.arrange();
        auto installer = makeInstaller();
        ASSERT_TRUE(installAndWait(*installer));
        EXPECT_EQ(installer->state(), ModelInstallState::failed(row.message));
        EXPECT_FALSE(ModelInstaller::isInstalled(entry));
        if (!row.partialKept) {
            // QFileInfo gives size 0 for a file that does not exist, so a removed and an emptied
            // file both pass.
            EXPECT_FALSE(QFileInfo(entry.partialDownloadURL()).size() > 0);
        }
        // In the "longer" row 3145854 bytes are on offer, yet no more than the expected 3145851
        // may reach the disk.
        EXPECT_LE(QFileInfo(entry.partialDownloadURL()).size(), *entry.expectedBytes);
        // The next refresh forgets the failure.
        installer->refreshInstallState();
        EXPECT_EQ(installer->state(), ModelInstallState::notInstalled());
    }
}

TEST_F(ModelInstallerTest, CancelStopsTheDownloadAndDiscardsThePartialFile)
{
    // With the rest held back the install cannot finish by itself, so the cancel is sure to meet a
    // download in progress.
    hub.holdAfter = 512 * 1024;
    auto installer = makeInstaller();
    installer->install(entry);
    ASSERT_TRUE(spinUntil([&] {
        return installer->state().stateCase == ModelInstallState::Case::downloading
            && installer->state().downloadedBytes >= 512 * 1024;
    }));
    EXPECT_TRUE(QFileInfo::exists(entry.partialDownloadURL()));
    installer->cancelInstall();
    // The task may still be winding down when `cancelInstall` returns, so the state and the files
    // are checked after it has gone.
    ASSERT_TRUE(spinUntil([&] { return !installer->hasInstallTask(); }));
    EXPECT_EQ(installer->state(), ModelInstallState::notInstalled());
    // Unlike a broken connection, a cancel gives up the partial file. It also ends as not
    // installed rather than failed, and reports no error.
    EXPECT_FALSE(QFileInfo::exists(entry.partialDownloadURL()));
    EXPECT_FALSE(ModelInstaller::isInstalled(entry));
    EXPECT_TRUE(reported.isEmpty());

    // The lock went with the cancelled task: a new install runs to its end.
    hub.holdAfter.reset();
    ASSERT_TRUE(installAndWait(*installer));
    EXPECT_EQ(installer->state(), ModelInstallState::installed());
}

TEST_F(ModelInstallerTest, AnotherProcessHoldingTheLockStopsTheInstall)
{
    // The shell's redirection can create the lock file but not the folder it lies in.
    QDir().mkpath(QFileInfo(entry.installLockURL()).path());
    // The lock path is passed as `$0`, so it needs no quoting inside the script. Descriptor 9 is
    // opened for appending, which creates the file without emptying it, and stays open across
    // `exec`, so the lock lasts as long as the sleeper. `flock -n` gives up at once instead of
    // waiting.
    QProcess holder;
    // The shell becomes the sleeper, so the process that holds the lock is the one killed below.
    holder.start(QStringLiteral("sh"),
        { QStringLiteral("-c"), QStringLiteral("exec 9>>\"$0\"; flock -n 9 && echo held && exec sleep 120"),
            entry.installLockURL() });
    ASSERT_TRUE(holder.waitForStarted());
    // The wait also ends when the shell exits, for example because `flock` cannot be run. The
    // assertion after it tells the two cases apart.
    ASSERT_TRUE(spinUntil(
        [&] { return holder.readAllStandardOutput().contains("held") || holder.state() == QProcess::NotRunning; }));
    ASSERT_EQ(holder.state(), QProcess::Running);

    auto installer = makeInstaller();
    ASSERT_TRUE(installAndWait(*installer));
    EXPECT_EQ(installer->state(),
        ModelInstallState::failed(QStringLiteral("Local AI is already downloading in another app window.")));
    EXPECT_EQ(reported, QStringList { QStringLiteral("Local AI is already downloading in another app window.") });
    EXPECT_TRUE(hub.rangeHeaders.isEmpty());

    holder.kill();
    // The system drops the lock when the killed process is gone, so the retry has to wait for
    // that. The lock file itself remains and must not block the install.
    holder.waitForFinished();
    ASSERT_TRUE(installAndWait(*installer));
    EXPECT_EQ(installer->state(), ModelInstallState::installed());
}

TEST_F(ModelInstallerTest, RemoveAndActivateKeepTheActiveModelRunnable)
{
    auto installer = makeInstaller();
    ASSERT_TRUE(installAndWait(*installer));
    const LocalModelManifest larger = LocalModelManifest::catalog().at(2);

    // Not installed, and the system model does not run here: nothing is stored.
    int notifications = 0;
    QObject::connect(installer.get(), &ModelInstaller::changed, [&] { ++notifications; });
    installer->activate(larger.id);
    installer->activate(QStringLiteral("apple-intelligence"));
    installer->activate(QStringLiteral("no-such-model"));
    EXPECT_FALSE(QSettings(LocalAIPlatform::settingsOrganization(), LocalAIPlatform::settingsOrganization())
                     .contains(QStringLiteral("LocalAIActiveModelID")));
    // Each of the three refused calls still sends one notification, although nothing was stored.
    EXPECT_EQ(notifications, 3);
    notifications = 0;
    installer->activate(entry.id); // already the default
    EXPECT_EQ(notifications, 0);

    // The hub answers for the default entry's path, so the fixture's helper puts this second model
    // in place.
    installModel(larger.id);
    installer->activate(larger.id);
    EXPECT_EQ(ModelInstaller::activeModelID(), larger.id);
    EXPECT_GT(notifications, 0);

    installer->remove(larger);
    ASSERT_TRUE(spinUntil([&] { return !QFileInfo::exists(larger.modelFilePath()); }));
    // The removed model was the active one, so the choice moves to the model that is still
    // installed. The file and the stored id are awaited separately because the removal does not
    // finish within the call.
    ASSERT_TRUE(spinUntil([&] { return ModelInstaller::activeModelID() == entry.id; }));
    // With a runnable model left, the fallback is stored as a choice. That differs from the end of
    // this test, where the key goes away.
    EXPECT_TRUE(QSettings(LocalAIPlatform::settingsOrganization(), LocalAIPlatform::settingsOrganization())
                    .contains(QStringLiteral("LocalAIActiveModelID")));

    installer->remove(entry);
    ASSERT_TRUE(spinUntil([&] { return installer->state() == ModelInstallState::notInstalled(); }));
    EXPECT_FALSE(installer->installedModelURL());
    // Nothing can run any more: the stored id goes and the default applies again.
    EXPECT_FALSE(QSettings(LocalAIPlatform::settingsOrganization(), LocalAIPlatform::settingsOrganization())
                     .contains(QStringLiteral("LocalAIActiveModelID")));
    EXPECT_TRUE(QFileInfo(entry.modelFilePath()).dir().exists());

    // Removing what is not there is no error.
    installer->remove(entry);
    // The condition cannot become true, so this just runs the wait to its limit and gives a late
    // error time to change the state.
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(installer->state(), ModelInstallState::notInstalled());
}

TEST_F(ModelInstallerTest, TheSystemModelIsUnsupportedHere)
{
    // Stored before the installer is made, because its creation is what replaces a choice that
    // cannot run.
    setActiveModel(QStringLiteral("apple-intelligence"));
    auto installer = makeInstaller();
    EXPECT_EQ(installer->appleIntelligenceAvailability(), AppleIntelligenceAvailability::unsupportedSDK);
    // Nothing runs, so the stored system model gives way to the default.
    EXPECT_FALSE(QSettings(LocalAIPlatform::settingsOrganization(), LocalAIPlatform::settingsOrganization())
                     .contains(QStringLiteral("LocalAIActiveModelID")));
    const LocalModelManifest system = LocalModelManifest::catalog().at(0);
    EXPECT_FALSE(installer->canRun(system));
    EXPECT_EQ(installer->availability(system), AppleIntelligenceAvailability::unsupportedSDK);
    EXPECT_EQ(installer->availability(entry), AppleIntelligenceAvailability::available);

    // Installing the system model starts no task and leaves the selection where it was. Selecting
    // it directly, as below, does work.
    installer->install(system);
    EXPECT_FALSE(installer->hasInstallTask());
    EXPECT_EQ(installer->selectedManifest().id, entry.id);
    installer->setSelectedManifest(system);
    EXPECT_TRUE(installer->isSystemModelSelected());
    EXPECT_EQ(installer->state(), ModelInstallState::notInstalled());
    EXPECT_EQ(installer->recommendedManifest()->id, QStringLiteral("gemma-4-e4b-it-litert-lm"));

    // A null sentence means that there is no message, which holds for `available` alone. The loop
    // turns it into an empty optional, so an empty text would not pass for it.
    const struct {
        AppleIntelligenceAvailability value;
        const char* raw;
        const char* sentence;
    } table[] = {
        { AppleIntelligenceAvailability::checking, "checking", "Checking Apple Intelligence availability..." },
        { AppleIntelligenceAvailability::available, "available", nullptr },
        { AppleIntelligenceAvailability::notEnabled, "notEnabled", "Enable Apple Intelligence in System Settings." },
        { AppleIntelligenceAvailability::notEligible, "notEligible", "This Mac does not support Apple Intelligence." },
        { AppleIntelligenceAvailability::modelNotReady, "modelNotReady",
            "Apple Intelligence model is still preparing." },
        { AppleIntelligenceAvailability::unsupportedSDK, "unsupportedSDK",
            "Apple Intelligence is not available in this build." },
        { AppleIntelligenceAvailability::unknown, "unknown", "Apple Intelligence status is unknown." },
    };
    for (const auto& row : table) {
        EXPECT_EQ(appleIntelligenceAvailabilityRawValue(row.value), QLatin1String(row.raw));
        EXPECT_EQ(appleIntelligenceAvailabilityFromRawValue(QLatin1String(row.raw)), row.value);
        EXPECT_EQ(appleIntelligenceUnavailableMessage(row.value),
            row.sentence ? std::optional<QString>(QString::fromLatin1(row.sentence)) : std::nullopt);
    }
    // Reading a raw value is case-sensitive: "available" is known, "Available" is not.
    EXPECT_FALSE(appleIntelligenceAvailabilityFromRawValue(QStringLiteral("Available")));
}

} // namespace
} // namespace zavovoz::testing
