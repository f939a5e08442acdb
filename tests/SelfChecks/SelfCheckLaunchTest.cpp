// The real program started in each self-check mode, with folders of its own for every run:
// what it writes on the standard streams, its exit status, and that it keeps to its temporary
// library and reaches no service but the one a check is for.

#include "EventLoopWait.h"
#include "ProgramEnvironment.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "TestSupport/FakeHttpServer.h"
#include "TestSupport/TemporaryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace zavovoz::testing {
namespace {

constexpr int runLimitMilliseconds = 120'000;

struct ProgramRun {
    int status = -1; // -1 when it crashed or did not end
    QByteArray output;
    QByteArray errors;

    // The lines on standard error that are not the log's own "[Zavovoz][Component] " lines.
    QStringList messages() const
    {
        QStringList lines;
        for (const QString& line : QString::fromUtf8(errors).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (!line.startsWith(QLatin1String("[Zavovoz][")))
                lines.append(line);
        }
        return lines;
    }
    std::string describe() const { return (output + "\n--- standard error:\n" + errors).toStdString(); }
};

class SelfCheckLaunchTest : public ::testing::Test {
protected:
    // Data, settings, runtime and temporary folders inside `root`, private to the run; the
    // hosted services point at fakes that record every request.
    QProcessEnvironment environmentIn(const QString& root)
    {
        QDir().mkpath(root + QStringLiteral("/tmp"));
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(
            root + QStringLiteral("/tmp"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment environment = programEnvironment(home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root);
        environment.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
        environment.insert(QStringLiteral("ZAVOVOZ_CLOUD_API_BASE_URL"), cloud.baseURL().toString());
        environment.insert(QStringLiteral("ZAVOVOZ_IMPORT_API_BASE_URL"), importService.baseURL().toString());
        for (const char* variable : { "ZAVOVOZ_LOCAL_AI_USE_MOCK", "ZAVOVOZ_HTTP_REQUEST_USE_MOCK",
                 "ZAVOVOZ_NOTIFICATIONS_USE_MOCK", "ZAVOVOZ_WEB_BROWSER_USE_MOCK", "ZAVOVOZ_QUORVANE_USE_MOCK" })
            environment.remove(QString::fromLatin1(variable));
        return environment;
    }
    QString root(const QString& name) const { return home.filePath(name); }

    // Runs the program to its end while this event loop serves the fakes.
    static ProgramRun run(const QStringList& arguments, const QProcessEnvironment& environment,
        const QString& program = QStringLiteral(ZAVOVOZ_EXECUTABLE))
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProgram(program);
        process.setArguments(arguments);
        process.start();
        ProgramRun result;
        if (!process.waitForStarted())
            return result;
        const bool ended = waitUntil([&] { return process.state() == QProcess::NotRunning; }, runLimitMilliseconds);
        if (!ended) {
            process.kill();
            process.waitForFinished();
        }
        result.output = process.readAllStandardOutput();
        result.errors = process.readAllStandardError();
        if (ended && process.exitStatus() == QProcess::NormalExit)
            result.status = process.exitCode();
        return result;
    }

    // The temporary project libraries a run left behind.
    static QStringList leftRepositories(const QString& runRoot)
    {
        return QDir(runRoot + QStringLiteral("/tmp"))
            .entryList({ QStringLiteral("ZavovozRepository-*") }, QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    // The projects of the user's own library; none when the library was never made.
    static qsizetype userProjectCount(const QString& runRoot)
    {
        const QString path = runRoot + QStringLiteral("/data/Zavovoz/Library/library.db");
        if (!QFile::exists(path))
            return 0;
        const ProjectRepository library(ProjectRepository::Location::libraryFile, path);
        return library.listProjects().size();
    }

    TemporaryFolder home;
    FakeHttpServer cloud;
    FakeHttpServer importService;
};

TEST_F(SelfCheckLaunchTest, TheAutomationAISelfCheckPassesInItsOwnLibraryAndEnds)
{
    const QString folder = root(QStringLiteral("ai"));
    const ProgramRun result = run({ QStringLiteral("--automation-ai-smoke-test") }, environmentIn(folder));
    EXPECT_EQ(result.status, 0) << result.describe();
    EXPECT_EQ(result.output, "Automation AI smoke check passed\n") << result.describe();
    EXPECT_EQ(result.messages(), QStringList()) << result.describe();
    // Nothing at all on standard error, the log's own lines included.
    EXPECT_TRUE(result.errors.isEmpty()) << result.describe();
    // Its library went with it; the user's library holds none of its projects, and nothing
    // reached the hosted service.
    EXPECT_EQ(leftRepositories(folder), QStringList());
    EXPECT_EQ(userProjectCount(folder), 0);
    EXPECT_TRUE(cloud.requests().isEmpty());
}

TEST_F(SelfCheckLaunchTest, AnAutomationAISelfCheckWithoutALibraryFailsWithItsReason)
{
    const QString folder = root(QStringLiteral("no-library"));
    QProcessEnvironment environment = environmentIn(folder);
    // A temporary folder that is a file: the check's library cannot be made.
    const QString blocked = folder + QStringLiteral("/blocked");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    environment.insert(QStringLiteral("TMPDIR"), blocked);
    const ProgramRun result = run({ QStringLiteral("--automation-ai-smoke-test") }, environment);
    EXPECT_EQ(result.status, 1) << result.describe();
    EXPECT_TRUE(result.output.isEmpty()) << result.describe();
    ASSERT_EQ(result.messages().size(), 1) << result.describe();
    EXPECT_TRUE(result.messages().constFirst().startsWith(QStringLiteral("Project library failed to load at ")))
        << result.describe();
}

TEST_F(SelfCheckLaunchTest, ModesThisBuildDoesNotHoldAndAMissingSheetLinkEndAtOnce)
{
    const struct {
        QStringList arguments;
        QString message;
    } cases[] = {
        { { QStringLiteral("--repository-smoke-test") },
            QStringLiteral("Repository smoke check is only available in debug builds.") },
        { { QStringLiteral("--repository-smoke-check") },
            QStringLiteral("Repository smoke check is only available in debug builds.") },
        { { QStringLiteral("--batch-bottleneck-benchmark") },
            QStringLiteral("Batch bottleneck benchmark is only available in debug builds.") },
        // The modes are tried in their order, whatever the order of the arguments.
        { { QStringLiteral("--local-ai-smoke-test"), QStringLiteral("--repository-smoke-test") },
            QStringLiteral("Repository smoke check is only available in debug builds.") },
        { { QStringLiteral("--google-sheets-import-smoke-test") },
            QStringLiteral("Google Sheets import smoke check failed: missing sheet URL") },
    };
    int index = 0;
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.arguments.join(' ').toStdString());
        const ProgramRun result = run(testCase.arguments, environmentIn(root(QStringLiteral("case-%1").arg(++index))));
        EXPECT_EQ(result.status, 1) << result.describe();
        EXPECT_TRUE(result.output.isEmpty()) << result.describe();
        EXPECT_EQ(result.messages(), QStringList { testCase.message }) << result.describe();
    }
}

TEST_F(SelfCheckLaunchTest, AnArgumentThatOnlyContainsAModeNameLaunchesAsUsual)
{
    const QString folder = root(QStringLiteral("plain"));
    const QString report = folder + QStringLiteral("/report.json");
    const ProgramRun result
        = run({ QStringLiteral("--automation-ai-smoke-test-extra"), QStringLiteral("--zavovoz-verification-root"),
                  folder + QStringLiteral("/root"), QStringLiteral("--zavovoz-verification-report"), report,
                  QStringLiteral("--zavovoz-verification-quit-after-report") },
            environmentIn(folder));
    EXPECT_EQ(result.status, 0) << result.describe();
    EXPECT_FALSE(result.output.contains("smoke check")) << result.describe();
    QFile written(report);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << result.describe();
    EXPECT_EQ(QJsonDocument::fromJson(written.readAll()).object().value(QStringLiteral("windowVisible")), true);
}

const QString sheetLink
    = QStringLiteral("https://docs.google.com/spreadsheets/d/1BxiMVs0XRA5nFMdKvBdBZjgmUUqptlbs74OgvE2upms/edit");

TEST_F(SelfCheckLaunchTest, TheGoogleSheetsCheckImportsTheLinkIntoATemporaryLibrary)
{
    importService.answer("POST", QStringLiteral("/api/google-sheets/import"),
        { 200, {}, R"({"source":{"type":"google_sheets","spreadsheetId":"1Bxi"},
            "project":{"name":"CRM import","tables":[
             {"id":"11111111-1111-4111-8111-111111111111","name":"People","fields":[
               {"id":"22222222-2222-4222-8222-222222222222","name":"Name","type":"text"}],
              "records":[{"id":"66666666-6666-4666-8666-666666666666","cells":{"Name":"Ada"}}]}],
             "links":[],"warnings":[]}})",
            0 });
    const QString folder = root(QStringLiteral("sheets"));
    const ProgramRun result
        = run({ QStringLiteral("--google-sheets-import-smoke-test"), sheetLink }, environmentIn(folder));
    EXPECT_EQ(result.status, 0) << result.describe();
    static const QRegularExpression passed(QStringLiteral(
        R"(^Google Sheets import smoke check passed in \d+ms: project="CRM import" tables=1 fields=1 records=\d+ non_empty_cells=1\n$)"));
    EXPECT_TRUE(passed.match(QString::fromUtf8(result.output)).hasMatch()) << result.describe();
    EXPECT_EQ(result.messages(), QStringList()) << result.describe();
    // The link went to the import service, not to the file opening of a normal launch.
    ASSERT_EQ(importService.requests().size(), 1);
    EXPECT_TRUE(importService.requests().constFirst().body.contains("1BxiMVs0XRA5nFMdKvBdBZjgmUUqptlbs74OgvE2upms"));
    EXPECT_EQ(userProjectCount(folder), 0);
    EXPECT_EQ(leftRepositories(folder), QStringList());
}

TEST_F(SelfCheckLaunchTest, AFailedGoogleSheetsImportEndsWithTheServicesReason)
{
    importService.answer("POST", QStringLiteral("/api/google-sheets/import"),
        { 404, {}, R"({"error":{"message":"The sheet is private."}})", 0 });
    const ProgramRun result = run(
        { QStringLiteral("--google-sheets-import-smoke-test"), sheetLink }, environmentIn(root(QStringLiteral("x"))));
    EXPECT_EQ(result.status, 1) << result.describe();
    EXPECT_TRUE(result.output.isEmpty()) << result.describe();
    EXPECT_EQ(result.messages(),
        QStringList { QStringLiteral("Google Sheets import smoke check failed: The sheet is private.") })
        << result.describe();
}

TEST_F(SelfCheckLaunchTest, TheLocalAICheckFailsWithTheWorkersReason)
{
    // The built worker beside the program finds no model in this run's data folder.
    const ProgramRun result
        = run({ QStringLiteral("--local-ai-smoke-test") }, environmentIn(root(QStringLiteral("no-model"))));
    EXPECT_EQ(result.status, 1) << result.describe();
    EXPECT_TRUE(result.output.isEmpty()) << result.describe();
    EXPECT_EQ(result.messages(), QStringList { QStringLiteral("Local AI model is not installed.") })
        << result.describe();
}

TEST_F(SelfCheckLaunchTest, TheLocalAICheckWritesTheAnswerAndStopsTheWorker)
{
    // A copy of the program (a second name for it where the file system allows) with the fake
    // worker beside it, which answers "echo: " and the prompt.
    QTemporaryDir installed(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("installed-XXXXXX")));
    ASSERT_TRUE(installed.isValid());
    const QString program = installed.filePath(QStringLiteral("Zavovoz"));
    if (::link(ZAVOVOZ_EXECUTABLE, QFile::encodeName(program).constData()) != 0) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZAVOVOZ_EXECUTABLE), program));
    }
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(ZAVOVOZ_FAKE_WORKER), installed.filePath(QStringLiteral("ZavovozLocalAIWorker"))));
    QProcessEnvironment environment = environmentIn(root(QStringLiteral("worker")));
    const QString log = root(QStringLiteral("worker/worker.log"));
    environment.insert(QStringLiteral("FAKE_WORKER_LOG"), log);

    const ProgramRun result = run({ QStringLiteral("--local-ai-smoke-test") }, environment, program);
    EXPECT_EQ(result.status, 0) << result.describe();
    EXPECT_EQ(result.output, "echo: Return exactly one word: OK\n") << result.describe();
    EXPECT_EQ(result.messages(), QStringList()) << result.describe();
    // The worker was told to stop and is gone.
    QFile events(log);
    ASSERT_TRUE(events.open(QIODevice::ReadOnly));
    qint64 workerID = 0;
    bool toldToStop = false;
    for (const QByteArray& line : events.readAll().split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        workerID = event.value(QStringLiteral("pid")).toInteger(workerID);
        toldToStop = toldToStop || line.contains(R"("type":"shutdown")") || line.contains(R"(\"type\":\"shutdown\")");
    }
    EXPECT_TRUE(toldToStop);
    ASSERT_NE(workerID, 0);
    EXPECT_TRUE(waitUntil([&] { return ::kill(pid_t(workerID), 0) != 0; }, 30000));
}

} // namespace
} // namespace zavovoz::testing
