// The single-instance hand-over never tells a file path to a listener that is not this user's
// own running instance: without a runtime folder its socket lives in a private folder of its
// own, a planted folder or link there is refused, and a listener of another user at the very
// name is told nothing. The planted listeners are processes of their own.

#include "Shell/SingleInstance.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zavovoz::testing {
namespace {

constexpr int waitMilliseconds = 30'000; // a bound, never a pause
constexpr uid_t otherUser = 65534;

// A listener at `path` run by another process (as `user` when given).
class PlantedSocket {
public:
    explicit PlantedSocket(const QString& path, std::optional<uid_t> user = std::nullopt)
    {
        QStringList arguments { path };
        if (user)
            arguments.append(QString::number(*user));
        m_process.start(QStringLiteral(ZAVOVOZ_PLANTED_SOCKET_PATH), arguments);
        m_listening = m_process.waitForStarted(waitMilliseconds) && waitForLine().startsWith("listening");
    }
    ~PlantedSocket()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(waitMilliseconds);
        }
    }
    bool isListening() const { return m_listening; }
    // Every byte anyone sent it, once it has taken what was still pending.
    qint64 bytesReceived()
    {
        m_process.closeWriteChannel();
        const QByteArray line = waitForLine();
        m_process.waitForFinished(waitMilliseconds);
        return line.startsWith("received ") ? line.mid(9).toLongLong() : -1;
    }

private:
    QByteArray waitForLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(waitMilliseconds))
                return m_process.readAllStandardError();
        }
        return m_process.readLine().trimmed();
    }

    QProcess m_process;
    bool m_listening = false;
};

// The process environment of a launch without a runtime folder and with its own temporary folder.
class LaunchEnvironment {
public:
    explicit LaunchEnvironment(const QString& temporaryFolder)
        : m_runtime(qgetenv("XDG_RUNTIME_DIR"))
        , m_hadRuntime(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        , m_temporary(qgetenv("TMPDIR"))
        , m_hadTemporary(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(temporaryFolder));
    }
    ~LaunchEnvironment()
    {
        restore("XDG_RUNTIME_DIR", m_runtime, m_hadRuntime);
        restore("TMPDIR", m_temporary, m_hadTemporary);
    }

private:
    static void restore(const char* name, const QByteArray& value, bool had)
    {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    QByteArray m_runtime;
    bool m_hadRuntime;
    QByteArray m_temporary;
    bool m_hadTemporary;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    QString ownFolder() const { return shared.filePath(QStringLiteral("zavovoz-%1").arg(::geteuid())); }
    const QStringList launch { QStringLiteral("/home/someone/private-report.csv") };

    TemporaryFolder shared; // stands for a temporary folder everyone may write to
};

TEST_F(SingleInstanceTest, WithoutARuntimeFolderALaunchNeverTalksToASocketPlantedInTheSharedFolder)
{
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const LaunchEnvironment environment(shared.path());
    // Where a launch used to look: a name anyone could take first in the shared folder.
    PlantedSocket planted(shared.filePath(QStringLiteral("zavovoz-instance-%1").arg(::geteuid())));
    ASSERT_TRUE(planted.isListening());

    SingleInstance launcher;
    EXPECT_FALSE(launcher.forwardToRunningInstance(launch));
    EXPECT_EQ(planted.bytesReceived(), 0);
    // The socket's folder is the launch's own and closed to everyone else.
    EXPECT_EQ(SingleInstance::defaultServerName(), ownFolder() + QStringLiteral("/zavovoz-instance"));
    EXPECT_TRUE(SingleInstance::isPrivateFolder(ownFolder()));
    EXPECT_EQ(QFileInfo(ownFolder()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
        QFile::Permissions());
}

TEST_F(SingleInstanceTest, AFolderOrLinkPlantedAtTheInstanceFolderIsNeitherUsedNorTrusted)
{
    TemporaryFolder elsewhere;
    const QString plantedFolder = elsewhere.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(plantedFolder));
    ASSERT_EQ(::chmod(QFile::encodeName(plantedFolder).constData(), 0777), 0);
    PlantedSocket planted(plantedFolder + QStringLiteral("/zavovoz-instance"));
    ASSERT_TRUE(planted.isListening());

    struct Layout {
        const char* name;
        std::function<bool()> plant;
    };
    const QList<Layout> layouts {
        { "a link to an open folder", [&] { return QFile::link(plantedFolder, ownFolder()); } },
        { "an open folder",
            [&] {
                return QDir().mkpath(ownFolder()) && ::chmod(QFile::encodeName(ownFolder()).constData(), 0777) == 0;
            } },
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        QFile::remove(ownFolder());
        QDir(ownFolder()).removeRecursively();
        ASSERT_TRUE(layout.plant());
        if (QFileInfo(ownFolder()).isDir() && !QFileInfo(ownFolder()).isSymLink()) {
            ASSERT_TRUE(QFile::link(plantedFolder + QStringLiteral("/zavovoz-instance"),
                ownFolder() + QStringLiteral("/zavovoz-instance")));
        }
        const LaunchEnvironment environment(shared.path());
        EXPECT_FALSE(SingleInstance::defaultServerName());
        SingleInstance launcher;
        EXPECT_FALSE(launcher.forwardToRunningInstance(launch));
        EXPECT_FALSE(launcher.listen());
    }
    // A runtime folder open to others is passed over for the private one.
    EXPECT_EQ(SingleInstance::serverNameIn(plantedFolder, elsewhere.path()),
        elsewhere.filePath(QStringLiteral("zavovoz-%1/zavovoz-instance").arg(::geteuid())));
    EXPECT_EQ(planted.bytesReceived(), 0);
}

TEST_F(SingleInstanceTest, AListenerOfAnotherUserAtTheInstanceNameIsToldNothingAndTheLaunchStartsOnItsOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's listener needs a test run as root";
    // The folder is the launch's own; the listener bound there and then became another user.
    TemporaryFolder runtime;
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString name = runtime.filePath(QStringLiteral("zavovoz-instance"));
    PlantedSocket planted(name, otherUser);
    ASSERT_TRUE(planted.isListening());
    ASSERT_EQ(SingleInstance::serverNameIn(runtime.path(), shared.path()), name);

    SingleInstance launcher(name);
    EXPECT_FALSE(launcher.forwardToRunningInstance(launch));
    EXPECT_EQ(planted.bytesReceived(), 0);
    // Starting as the first instance, it takes the name over.
    EXPECT_TRUE(launcher.listen());
}

} // namespace
} // namespace zavovoz::testing
