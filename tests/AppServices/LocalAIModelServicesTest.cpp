// The application's local model services on a worker client of the test's own, with the fake
// worker program of the Local AI suite: the stop the store asks for, whether the active
// model can run, and the install the store sees running and cancels.

#include "AppServices/LocalAI/LocalAIModelServices.h"
#include "AI/LocalAIModelLoadMonitor.h"
#include "AI/LocalAIPlatform.h"
#include "AI/LocalAIWorkerClient.h"
#include "AI/LocalModelManifest.h"
#include "AI/ModelInstaller.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

namespace zavovoz {
namespace {

// Gives each test an empty data folder and cleared settings, so a model file or a setting from one
// test cannot decide the next.
class LocalAIModelServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        const QString data = m_folder.path();
        // The lambda keeps its own copy of the path, because the provider is called after SetUp
        // has returned.
        LocalAIPlatform::setDataFolderProvider([data] { return data; });
        // Tests below store a model ID and a hub address here, outside the temporary folder, so
        // deleting that folder would not remove them.
        QSettings(LocalAIPlatform::settingsOrganization(), LocalAIPlatform::settingsOrganization()).clear();
    }
    // Runs before m_folder is destroyed, so the provider never names a deleted folder.
    void TearDown() override { LocalAIPlatform::setDataFolderProvider({}); }

    // Runs the main thread's event loop while waiting; a sleeping wait would keep queued callbacks
    // and socket events from arriving.
    static bool spinUntil(const std::function<bool()>& done)
    {
        const QDeadlineTimer deadline(60000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Asked once more, so a condition met by the last batch of events counts even if the
        // minute has run out.
        return done();
    }

    QTemporaryDir m_folder;
};

TEST_F(LocalAIModelServicesTest, StopsTheWorkerAndAnswersOnTheMainThread)
{
    LocalAIWorkerClientOptions options;
    options.workerExecutable
        = QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../AI/FakeWorker")));
    LocalAIWorkerClient client(options);
    LocalAIModelServices services(client);
    LocalAIRequest request;
    request.userPrompt = QStringLiteral("hello");
    // The blocking request brings the worker up; without a live process the later check for
    // process ID 0 would prove nothing.
    ASSERT_EQ(client.complete(request).text, QStringLiteral("echo: hello"));
    ASSERT_NE(client.workerProcessID(), 0);

    bool done = false;
    bool onMainThread = false;
    services.cancelWorkerIdleShutdown();
    services.shutdownWorker([&] {
        done = true;
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(client.workerProcessID(), 0);
    EXPECT_EQ(LocalAIModelLoadMonitor::shared().state(), LocalAIModelLoadState::unloaded());

    // The stop has already left the shared monitor unloaded, so it is set to loaded first to make
    // the effect of markModelUnloaded visible.
    LocalAIModelLoadMonitor::shared().setState(LocalAIModelLoadState::loaded(QStringLiteral("x")));
    services.markModelUnloaded();
    EXPECT_EQ(LocalAIModelLoadMonitor::shared().state(), LocalAIModelLoadState::unloaded());
}

TEST_F(LocalAIModelServicesTest, TheActiveModelRunsOnceItsFileIsThere)
{
    LocalAIWorkerClient client;
    const LocalAIModelServices services(client);
    EXPECT_FALSE(services.isInstalling());
    EXPECT_FALSE(services.canRunActiveModel());
    const QString file = LocalModelManifest::defaultEntry().modelFilePath();
    // Opening a file for writing does not create its parent folders.
    QDir().mkpath(QFileInfo(file).path());
    // The file stays empty: its presence alone turns the answer to true.
    QFile(file).open(QIODevice::WriteOnly);
    EXPECT_TRUE(services.canRunActiveModel());
    QSettings(LocalAIPlatform::settingsOrganization(), LocalAIPlatform::settingsOrganization())
        .setValue(QStringLiteral("LocalAIActiveModelID"), QStringLiteral("apple-intelligence"));
    // The model file is still there, so only the changed active ID can turn the answer back to
    // false, and the same services object notices it without being rebuilt.
    EXPECT_FALSE(services.canRunActiveModel());
}

TEST_F(LocalAIModelServicesTest, TheStoreSeesTheRunningInstallAndCancelsIt)
{
    // A hub that takes the connection and never answers keeps the download running.
    QTcpServer hub;
    // Port 0 lets the system pick a free port, so the hub must listen before its address can go
    // into the settings.
    ASSERT_TRUE(hub.listen(QHostAddress::LocalHost, 0));
    QSettings(LocalAIPlatform::settingsOrganization(), LocalAIPlatform::settingsOrganization())
        .setValue(QStringLiteral("Zavovoz.localAI.modelHubBaseURL"),
            QStringLiteral("http://127.0.0.1:%1/").arg(hub.serverPort()));
    LocalAIWorkerClient client;
    LocalAIModelServices services(client);
    services.installer().install(LocalModelManifest::defaultEntry());
    // Checked before any events are processed: the install counts as running as soon as install()
    // returns.
    EXPECT_TRUE(services.isInstalling());
    ASSERT_TRUE(
        spinUntil([&] { return services.installer().state().stateCase == ModelInstallState::Case::downloading; }));
    // Waiting for the connection as well as the downloading state makes the cancel hit a transfer
    // that is really open.
    ASSERT_TRUE(spinUntil([&] { return hub.hasPendingConnections(); }));

    bool ended = false;
    services.cancelInstall();
    // The end of the install is reported through the callback, so the state and the partial file
    // are checked only after it has run.
    services.waitForCancelledInstall([&] { ended = true; });
    ASSERT_TRUE(spinUntil([&] { return ended; }));
    EXPECT_FALSE(services.isInstalling());
    // A cancelled install ends as notInstalled, not as a failure, and leaves no partial download
    // behind.
    EXPECT_EQ(services.installer().state(), ModelInstallState::notInstalled());
    EXPECT_FALSE(QFile::exists(LocalModelManifest::defaultEntry().partialDownloadURL()));
}

} // namespace
} // namespace zavovoz
