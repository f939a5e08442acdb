// The real program as a harness or a second launch starts it: verification runs with their
// report, screenshot and exit status; a data folder that cannot be made; one running instance
// per user that takes the files of later launches and quits cleanly on SIGTERM; a library
// another program holds waited for and taken once it lets go.

#include "EventLoopWait.h"
#include "ProgramEnvironment.h"

#include "Persistence/HeldByAnotherProgram.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace zavovoz::testing {
namespace {

constexpr int runLimitMilliseconds = 60'000;

// Every run gets data, settings and runtime folders of its own.
class ExecutableRunTest : public ::testing::Test {
protected:
    QProcessEnvironment environment() const { return programEnvironment(home); }

    void start(QProcess& process, const QStringList& arguments, const QProcessEnvironment& environment) const
    {
        process.setProcessEnvironment(environment);
        process.setProgram(QStringLiteral(ZAVOVOZ_EXECUTABLE));
        process.setArguments(arguments);
        process.start();
        ASSERT_TRUE(process.waitForStarted());
    }

    // Runs the program to its end; the exit code, or -1 when it crashed or never ended.
    int run(const QStringList& arguments, const QProcessEnvironment& environment, QByteArray* standardError = nullptr)
    {
        QProcess process;
        start(process, arguments, environment);
        const bool finished = process.waitForFinished(runLimitMilliseconds);
        if (standardError)
            *standardError = process.readAllStandardError();
        if (!finished) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    TemporaryFolder home;
};

// Which half of the workspace's Tables | Automations control is filled dark in the screenshot
// (its selected segment): "data", "automations", or "" when the window shows no such control.
QString shownSection(const QImage& image)
{
    // The control sits in the top bar, above the middle of its text.
    const int y = 50;
    const QRgb page = image.pixel(8, y);
    const auto differs = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24;
    };
    int pillStart = -1;
    int pillEnd = -1;
    qint64 darkSum = 0;
    int darkCount = 0;
    for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x) {
        const QRgb pixel = image.pixel(x, y);
        if (!differs(pixel, page))
            continue;
        if (pillStart < 0)
            pillStart = x;
        pillEnd = x;
        if (qGray(pixel) < 80) {
            darkSum += x;
            ++darkCount;
        }
    }
    if (pillStart < 0 || darkCount < 20)
        return QString();
    return double(darkSum) / darkCount > (pillStart + pillEnd) / 2.0 ? QStringLiteral("automations")
                                                                     : QStringLiteral("data");
}

struct VerificationCase {
    const char* seed; // none when null
    const char* workspace; // the section asked for; none when null
    const char* windowSize; // as given; none when null
    // What the report and the screenshot then show.
    const char* workbookName; // none: the start screen
    const char* activeSheetName;
    const char* reportedWorkspace;
    QSize size;
};

// Every option of a verification launch, each with and without a seed: the section asked for is
// the one the first window shows once its project is open (the open reads its shell off the main
// thread and shows the data section as it activates it), the report says it, and the window
// takes the size asked for.
TEST_F(ExecutableRunTest, EveryVerificationOptionHoldsWithAndWithoutASeed)
{
    const VerificationCase cases[] = {
        { nullptr, "automations", "1200x800", nullptr, nullptr, "automations", QSize(1200, 800) },
        { nullptr, nullptr, nullptr, nullptr, nullptr, "data", QSize(1180, 760) },
        { "blank", "automations", "1200x800", "Untitled", "Table", "automations", QSize(1200, 800) },
        { "blank", "data", nullptr, "Untitled", "Table", "data", QSize(1180, 760) },
        { "sales-crm", "automations", nullptr, "Sales CRM", "Accounts", "automations", QSize(1180, 760) },
        { "sales-crm", "data", "1200x800", "Sales CRM", "Accounts", "data", QSize(1200, 800) },
        { "project-tracker", "automations", "1200x800", "Project Tracker", "Getting started", "automations",
            QSize(1200, 800) },
        { "project-tracker", nullptr, nullptr, "Project Tracker", "Getting started", "data", QSize(1180, 760) },
    };
    int index = 0;
    for (const VerificationCase& testCase : cases) {
        const QString name = QStringLiteral("%1-%2-%3")
                                 .arg(QString::fromUtf8(testCase.seed ? testCase.seed : "none"),
                                     QString::fromUtf8(testCase.workspace ? testCase.workspace : "none"))
                                 .arg(index++);
        SCOPED_TRACE(name.toStdString());
        const QString root = home.filePath(QStringLiteral("root-") + name);
        // Folders that do not exist yet are made for both files.
        const QString report = home.filePath(QStringLiteral("out/%1/report/report.json").arg(name));
        const QString screenshot = home.filePath(QStringLiteral("out/%1/shot.png").arg(name));
        QStringList arguments = { QStringLiteral("--zavovoz-verification-root"), root,
            QStringLiteral("--zavovoz-verification-disable-recents"), QStringLiteral("--zavovoz-verification-report"),
            report, QStringLiteral("--zavovoz-verification-screenshot"), screenshot,
            QStringLiteral("--zavovoz-verification-quit-after-report") };
        if (testCase.seed)
            arguments << QStringLiteral("--zavovoz-verification-seed-project") << QString::fromUtf8(testCase.seed);
        if (testCase.workspace)
            arguments << QStringLiteral("--zavovoz-verification-open-workspace")
                      << QString::fromUtf8(testCase.workspace);
        if (testCase.windowSize)
            arguments << QStringLiteral("--zavovoz-verification-window-size") << QString::fromUtf8(testCase.windowSize);
        QByteArray errors;
        // The quit after the report: the run ends by itself.
        EXPECT_EQ(run(arguments, environment(), &errors), 0) << errors.toStdString();
        EXPECT_FALSE(errors.contains("Verification")) << errors.toStdString();

        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        const QJsonObject object = QJsonDocument::fromJson(text).object();
        const QStringList keys = { "activeSheetName", "alertMessage", "hasActiveDocument", "libraryProjectCount",
            "recentFileCount", "startScreenCloudItemCount", "startScreenLocalItemCount", "windowHeight", "windowTitle",
            "windowVisible", "windowWidth", "workbookName", "workspace" };
        EXPECT_EQ(object.keys(), keys);
        EXPECT_TRUE(text.startsWith("{\n    \"activeSheetName\""));
        const bool seeded = testCase.workbookName != nullptr;
        EXPECT_EQ(object["hasActiveDocument"], seeded);
        if (seeded) {
            EXPECT_EQ(object["workbookName"], QString::fromUtf8(testCase.workbookName));
            EXPECT_EQ(object["activeSheetName"], QString::fromUtf8(testCase.activeSheetName));
        }
        EXPECT_EQ(object["workspace"], QString::fromUtf8(testCase.reportedWorkspace));
        EXPECT_EQ(object["startScreenCloudItemCount"], 0);
        EXPECT_EQ(object["startScreenLocalItemCount"], seeded ? 1 : 0);
        // The library is the root's own.
        EXPECT_EQ(object["libraryProjectCount"], seeded ? 1 : 0);
        EXPECT_EQ(object["recentFileCount"], 0);
        EXPECT_TRUE(object["alertMessage"].isNull());
        EXPECT_EQ(object["windowTitle"],
            seeded ? QString::fromUtf8(testCase.workbookName) + QStringLiteral(" - Zavovoz")
                   : QStringLiteral("Zavovoz"));
        EXPECT_EQ(object["windowVisible"], true);
        EXPECT_EQ(object["windowWidth"], testCase.size.width());
        EXPECT_EQ(object["windowHeight"], testCase.size.height());

        // The screenshot is the window: its size, the window's own background in a corner, the
        // content drawn over it, and the section the report names.
        const QImage image(screenshot);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), testCase.size);
        EXPECT_EQ(qAlpha(image.pixel(image.width() - 2, 2)), 255);
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 3) {
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        }
        EXPECT_GT(colours.size(), 2);
        EXPECT_EQ(shownSection(image), seeded ? QString::fromUtf8(testCase.reportedWorkspace) : QString());
        if (seeded) {
            // The open project's workspace: the sidebar column's background at the left edge.
            EXPECT_EQ(image.pixel(40, image.height() / 2), qRgb(0xFC, 0xFB, 0xFA));
        }
        if (seeded && QString::fromUtf8(testCase.reportedWorkspace) == QStringLiteral("data")) {
            // Inside the detail card, the grid's own drawing.
            // A band across the header and the first rows, whatever the height of the menu bar above.
            QSet<QRgb> card;
            for (int y = 140; y < 240; y += 4)
                for (int x = 240; x < 700; x += 2)
                    card.insert(image.pixel(x, y));
            EXPECT_GT(card.size(), 2);
        }
    }
}

TEST_F(ExecutableRunTest, ADataFolderThatCannotBeMadeIsReportedBeforeAnyProjectExists)
{
    // A plain file where the data folder should be: nothing can be created under it.
    QFile blocker(home.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QByteArray errors;
    EXPECT_EQ(run({ QStringLiteral("--zavovoz-verification-disable-recents") }, environment(), &errors), 1);
    EXPECT_TRUE(errors.contains("Zavovoz could not start: ")) << errors.toStdString();
}

TEST_F(ExecutableRunTest, ADataFolderThatIsAPlantedLinkIsRefusedAndNothingIsWrittenWhereItLeads)
{
    QDir().mkpath(home.filePath(QStringLiteral("victim")));
    QDir().mkpath(home.filePath(QStringLiteral("data")));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("victim")), home.filePath(QStringLiteral("planted"))));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("victim")), home.filePath(QStringLiteral("data/Zavovoz"))));
    struct Case {
        const char* name;
        QStringList arguments;
        QString variable; // ZAVOVOZ_APP_DATA_DIR, when set
        QString refused;
    };
    const QString recents = QStringLiteral("--zavovoz-verification-disable-recents");
    const Case cases[] = {
        { "default data folder", { recents }, {}, home.filePath(QStringLiteral("data/Zavovoz")) },
        { "ZAVOVOZ_APP_DATA_DIR", { recents }, home.filePath(QStringLiteral("planted")),
            home.filePath(QStringLiteral("planted")) },
        { "verification root",
            { QStringLiteral("--zavovoz-verification-root"), home.filePath(QStringLiteral("planted")),
                QStringLiteral("--zavovoz-verification-seed-project"), QStringLiteral("blank") },
            {}, home.filePath(QStringLiteral("planted")) },
    };
    for (const Case& launch : cases) {
        SCOPED_TRACE(launch.name);
        QProcessEnvironment env = environment();
        if (!launch.variable.isEmpty())
            env.insert(QStringLiteral("ZAVOVOZ_APP_DATA_DIR"), launch.variable);
        QByteArray errors;
        EXPECT_EQ(run(launch.arguments, env, &errors), 1);
        EXPECT_TRUE(errors.contains(("Zavovoz could not start: The application data folder " + launch.refused
            + " is a symbolic link or belongs to another user.")
                                        .toUtf8()))
            << errors.toStdString();
        EXPECT_TRUE(QDir(home.filePath(QStringLiteral("victim"))).isEmpty());
    }
}

TEST_F(ExecutableRunTest, ANewVerificationRootIsClosedToOthersWithItsFilesPrivate)
{
    const mode_t previous = ::umask(022);
    const QString root = home.filePath(QStringLiteral("runs/root"));
    QByteArray errors;
    const int status = run(
        { QStringLiteral("--zavovoz-verification-root"), root, QStringLiteral("--zavovoz-verification-seed-project"),
            QStringLiteral("blank"), QStringLiteral("--zavovoz-verification-report"),
            home.filePath(QStringLiteral("r.json")), QStringLiteral("--zavovoz-verification-quit-after-report") },
        environment(), &errors);
    ::umask(previous);
    ASSERT_EQ(status, 0) << errors.toStdString();
    QStringList open;
    qsizetype databases = 0;
    QDirIterator it(home.filePath(QStringLiteral("runs")), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (entry.suffix() == QLatin1String("db"))
            ++databases;
        if (entry.permissions()
            & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                | QFileDevice::WriteOther | QFileDevice::ExeOther))
            open.append(entry.filePath());
    }
    EXPECT_EQ(databases, 2); // the library and the seeded project
    EXPECT_EQ(open, QStringList());
}

TEST_F(ExecutableRunTest, ALaterLaunchHandsItsFileToTheRunningInstanceWhichQuitsCleanlyOnSigterm)
{
    const QProcessEnvironment env = environment();
    QProcess first;
    start(first, {}, env);
    const QString socket = home.filePath(QStringLiteral("zavovoz-instance"));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(socket); }, runLimitMilliseconds))
        << first.readAllStandardError().toStdString();

    const QString csv = home.filePath(QStringLiteral("Forwarded Orders.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Order,Total\nA-1,12\nA-2,30\n");
    file.close();
    // Started from another folder with a relative path, as a file manager might.
    QProcess second;
    second.setWorkingDirectory(home.path());
    start(second, { QStringLiteral("Forwarded Orders.csv") }, env);
    ASSERT_TRUE(second.waitForFinished(runLimitMilliseconds));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    ProjectRepository library(
        ProjectRepository::Location::libraryFile, home.filePath(QStringLiteral("data/Zavovoz/Library/library.db")));
    const auto imported = [&] {
        for (const ProjectSummary& project : library.listProjects()) {
            if (project.name == QStringLiteral("Forwarded Orders"))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(waitUntil(imported, runLimitMilliseconds));

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(runLimitMilliseconds));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
}

TEST_F(ExecutableRunTest, ALibraryAnotherProgramHoldsIsWaitedForInAWindowAndTakenOnceItLetsGo)
{
    const QString library = home.filePath(QStringLiteral("data/Zavovoz/Library/library.db"));
    std::make_unique<ProjectRepository>(ProjectRepository::Location::libraryFile, library).reset();
    HeldByAnotherProgram holder(library);
    ASSERT_TRUE(holder.holds());

    QProcess program;
    start(program, {}, environment());
    QByteArray errors;
    const auto said = [&](const QByteArray& line) {
        return waitUntil(
            [&] {
                errors += program.readAllStandardError();
                return errors.contains(line);
            },
            runLimitMilliseconds);
    };
    // The window is up while the other program holds the library; nothing else has started.
    ASSERT_TRUE(said("[Zavovoz][Shell] Waiting for the project library another program holds path=" + library.toUtf8()))
        << errors.toStdString();
    const QString socket = home.filePath(QStringLiteral("zavovoz-instance"));
    EXPECT_FALSE(QFileInfo::exists(socket));
    EXPECT_EQ(program.state(), QProcess::Running);

    holder.release();
    EXPECT_TRUE(said("[Zavovoz][Shell] The project library is free path=" + library.toUtf8())) << errors.toStdString();
    // The instance listens only once the application has its library.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(socket); }, runLimitMilliseconds));
    errors += program.readAllStandardError();
    EXPECT_FALSE(errors.contains("could not start")) << errors.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished(runLimitMilliseconds);
}

} // namespace
} // namespace zavovoz::testing
