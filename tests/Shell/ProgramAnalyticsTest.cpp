// The real program with a project token and the ingestion host pointed at a fake service on
// 127.0.0.1: a plain launch sends its install event when it quits, a second launch of the same
// installation sends nothing, and a verification run sends nothing at all.

#include "EventLoopWait.h"
#include "ProgramEnvironment.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "TestSupport/FakeHttpServer.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>

namespace zavovoz::testing {
namespace {

// Bounds one wait, not a whole run: launchAndTerminate can spend it twice, once on the launch and
// once on the exit.
constexpr int runLimitMilliseconds = 60'000;

// Each test gets its own home folder and fake service. Launches within one test share both, which
// is how a second launch finds the settings of the first and how its events add to the same
// request list.
class ProgramAnalyticsTest : public ::testing::Test {
protected:
    ProgramAnalyticsTest()
    {
        // Registered before a program can start, so that the first batch it posts already finds a
        // successful answer.
        server.answer("POST", QStringLiteral("/batch/"), { 200, {}, QByteArrayLiteral("{\"status\":1}"), 0 });
    }

    // Sets the token and host on top of the environment for this home, so the program would report
    // to the fake service in every test. A run that sends nothing does so despite having a token.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = programEnvironment(home);
        environment.insert(QStringLiteral("ZAVOVOZ_POSTHOG_PROJECT_TOKEN"), QStringLiteral("phc_program_test"));
        environment.insert(QStringLiteral("ZAVOVOZ_POSTHOG_HOST"), server.baseURL().toString());
        return environment;
    }

    bool installRecorded() const
    {
        // The settings object is made anew on each call, so polling picks up what the other
        // process has written since. A missing file or key reads as false.
        const QSettings settings(home.filePath(QStringLiteral("config/Zavovoz/Zavovoz.conf")), QSettings::IniFormat);
        return settings.value(QStringLiteral("ZavovozAnalyticsDidTrackInstall")).toBool();
    }

    // Whether the program has made a project of the named file.
    bool hasProject(const QString& name) const
    {
        // Opening a repository creates a library that isn't there, so without this check the
        // polling could make the file ahead of the program.
        const QString path = home.filePath(QStringLiteral("data/Zavovoz/Library/library.db"));
        if (!QFile::exists(path))
            return false;
        // Lives only for this call, so the test doesn't keep the library open between polls while
        // the program is using it.
        ProjectRepository library(ProjectRepository::Location::libraryFile, path);
        for (const ProjectSummary& project : library.listProjects()) {
            if (project.name == name)
                return true;
        }
        return false;
    }

    // Starts the program, waits until it has launched (its event loop runs), and ends it with
    // SIGTERM; the process's exit code, or -1. This event loop runs all along, so the fake
    // service answers.
    int launchAndTerminate(const QStringList& arguments, const std::function<bool()>& launched)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setProgram(QStringLiteral(ZAVOVOZ_EXECUTABLE));
        process.setArguments(arguments);
        process.start();
        if (!process.waitForStarted())
            return -1;
        const QString socket = home.filePath(QStringLiteral("zavovoz-instance"));
        // Both conditions must hold: the caller's sign of progress and the instance socket. A
        // time-out is recorded as a failure, but the code goes on to end the process so that it
        // doesn't outlive the test.
        EXPECT_TRUE(waitUntil([&] { return launched() && QFile::exists(socket); }, runLimitMilliseconds));
        process.terminate();
        // Waits on the event loop instead of in waitForFinished, because events sent during the
        // quit need the fake service to answer meanwhile. After a kill there is nothing left to
        // answer, so the blocking wait is enough there.
        const bool ended = waitUntil([&] { return process.state() == QProcess::NotRunning; }, runLimitMilliseconds);
        if (!ended) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        // An exit code means something only after a normal exit. A program that dies of the signal
        // gives -1, so a test expecting 0 also proves that SIGTERM led to an orderly quit.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Flattens the batches into one list, in the order of the requests and of the events within
    // each. It covers everything since the fixture was made, not just the latest launch. A body
    // without a batch array adds no names.
    QStringList sentEventNames() const
    {
        QStringList names;
        for (const auto& request : server.requests()) {
            const QJsonArray batch
                = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("batch")).toArray();
            for (const QJsonValue& event : batch)
                names.append(event.toObject().value(QStringLiteral("event")).toString());
        }
        return names;
    }

    TemporaryFolder home;
    FakeHttpServer server;
};

TEST_F(ProgramAnalyticsTest, ThePlainLaunchSendsItsInstallEventOnceWhenItQuits)
{
    // Besides the install event only the screens shown are reported (first-run onboarding).
    const QStringList firstLaunch { QStringLiteral("Application Installed"), QStringLiteral("$screen") };
    // Waiting for the recorded install before the SIGTERM ensures the event exists by the time the
    // program quits. The names are compared only after the process has ended, when the quit has
    // had its chance to send them.
    EXPECT_EQ(launchAndTerminate({}, [&] { return installRecorded(); }), 0);
    EXPECT_EQ(sentEventNames(), firstLaunch);

    // The second launch imports a file, which shows its event loop runs, and then quits.
    const QString csv = home.filePath(QStringLiteral("Orders.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Order,Total\nA-1,12\n");
    // Closing flushes the buffered rows to disk, so the program started next reads the whole file.
    file.close();
    // The project takes its name from the file without the extension: "Orders.csv" becomes
    // "Orders".
    EXPECT_EQ(launchAndTerminate({ csv }, [&] { return hasProject(QStringLiteral("Orders")); }), 0);
    // The list is cumulative, so the expected names are those of the first launch plus one more
    // "$screen". A repeated install event would break the equality.
    EXPECT_EQ(sentEventNames(), firstLaunch + QStringList { QStringLiteral("$screen") });
}

TEST_F(ProgramAnalyticsTest, AFileThatCannotBeImportedIsReportedAsAnExceptionEventOfTheImport)
{
    const QString broken = home.filePath(QStringLiteral("Broken.xlsx"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The extension promises a workbook, which is a zip archive, but the content isn't one, so the
    // import starts and then fails.
    file.write("not a zip archive");
    file.close();

    // Started by hand rather than through launchAndTerminate, because the sign to wait for is a
    // line on the program's standard error.
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral(ZAVOVOZ_EXECUTABLE), { broken });
    ASSERT_TRUE(process.waitForStarted());
    QByteArray errors;
    EXPECT_TRUE(waitUntil(
        [&] {
            // Each read drains what has arrived so far. Appending it lets the search match even
            // when the text comes in two pieces.
            errors += process.readAllStandardError();
            return errors.contains("operation=project_file_import");
        },
        runLimitMilliseconds))
        << errors.toStdString();
    process.terminate();
    ASSERT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, runLimitMilliseconds));
    EXPECT_EQ(process.exitCode(), 0);

    QList<QJsonObject> exceptions;
    for (const auto& request : server.requests()) {
        const QJsonArray batch
            = QJsonDocument::fromJson(request.body).object().value(QStringLiteral("batch")).toArray();
        for (const QJsonValue& event : batch) {
            if (event.toObject().value(QStringLiteral("event")) == QStringLiteral("$exception"))
                exceptions.append(event.toObject().value(QStringLiteral("properties")).toObject());
        }
    }
    // Stops the test unless there is exactly one, since first() must not be called on an empty
    // list. The message lists the names that did arrive.
    ASSERT_EQ(exceptions.size(), 1) << sentEventNames().join(QStringLiteral(", ")).toStdString();
    const QJsonObject& properties = exceptions.first();
    EXPECT_EQ(properties.value(QStringLiteral("area")), QStringLiteral("project_storage"));
    EXPECT_EQ(properties.value(QStringLiteral("operation")), QStringLiteral("project_file_import"));
    EXPECT_EQ(properties.value(QStringLiteral("severity")), QStringLiteral("warning"));
    EXPECT_EQ(properties.value(QStringLiteral("handled")), true);
    EXPECT_EQ(properties.value(QStringLiteral("expected")), false);
    // Searches the properties as serialised text, so the file's name would be found at any depth,
    // for example inside an error message.
    EXPECT_FALSE(QJsonDocument(properties).toJson().contains("Broken.xlsx"));
}

TEST_F(ProgramAnalyticsTest, AVerificationRunSendsNothing)
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setProgram(QStringLiteral(ZAVOVOZ_EXECUTABLE));
    // The last argument makes the program quit by itself once the report is written, so this test
    // sends no SIGTERM and only waits for the end.
    process.setArguments({ QStringLiteral("--zavovoz-verification-root"), home.filePath(QStringLiteral("root")),
        QStringLiteral("--zavovoz-verification-seed-project"), QStringLiteral("blank"),
        QStringLiteral("--zavovoz-verification-report"), home.filePath(QStringLiteral("report.json")),
        QStringLiteral("--zavovoz-verification-quit-after-report") });
    process.start();
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, runLimitMilliseconds));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The report shows that the run did its work; without it, an empty request list could just
    // mean the program stopped early.
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("report.json"))));
    EXPECT_TRUE(server.requests().isEmpty());
    // The install flag stays unset too, so a verification run doesn't count as the installation's
    // first launch.
    EXPECT_FALSE(installRecorded());
}

} // namespace
} // namespace zavovoz::testing
