// The real program in verification mode on a project of a fake cloud service: the harness
// signs the fake identity service in, hands the program the client token through the
// environment, and reads back the report, the screenshot and what the fakes were asked. The
// services run in this process, so the program's run is waited for on the event loop.

#include "ProgramEnvironment.h"

#include "Cloud/ZavovozCloudProjectCache.h"
#include "Model/Workbook.h"
#include "TestSupport/FakeCloudProjectService.h"
#include "TestSupport/FakeIdentityServer.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace zavovoz::testing {
namespace {

constexpr int runLimitMilliseconds = 90'000;
const QString projectFlag = QStringLiteral("--zavovoz-verification-cloud-project");

struct RunResult {
    int status = -1; // -1: crashed or never ended
    QByteArray standardError;
    QJsonObject report;
    QString screenshot;
};

class CloudVerificationRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        identity.signInDirectly();
        QJsonObject user { { QStringLiteral("email"), QStringLiteral("ada@example.com") },
            { QStringLiteral("displayName"), QStringLiteral("Ada") }, { QStringLiteral("onboardingComplete"), true },
            { QStringLiteral("onboardingRequired"), false } };
        cloud.succeed("GET", QStringLiteral("/api/v1/bootstrap"),
            QJsonObject { { QStringLiteral("user"), user },
                { QStringLiteral("organization"),
                    QJsonObject {
                        { QStringLiteral("name"), QStringLiteral("Acme") }, { QStringLiteral("isAdmin"), true } } } });
        projectID = cloud.addProject(QStringLiteral("Roadmap"), roadmap());
        cloud.project(projectID).summary.canManage = true;
        const QJsonObject listed { { QStringLiteral("id"), projectID.toString(QUuid::WithoutBraces).toUpper() },
            { QStringLiteral("name"), QStringLiteral("Roadmap") }, { QStringLiteral("role"), QStringLiteral("owner") },
            { QStringLiteral("canEdit"), true }, { QStringLiteral("canManage"), true },
            { QStringLiteral("latestVersion"), 1 }, { QStringLiteral("updatedAt"), qint64(1'700'000'000'000) } };
        cloud.succeed("GET", QStringLiteral("/api/v1/projects"),
            QJsonObject { { QStringLiteral("projects"), QJsonArray { listed } } });
    }

    // A table "Tasks" with the fields Name and Owner and three records.
    static Workbook roadmap()
    {
        SpreadsheetSheet table;
        table.setName(QStringLiteral("Tasks"));
        table.setUsesHeaderRow(true);
        table.setColumnCountHint(2);
        table.setFieldName(1, QStringLiteral("Name"));
        table.setFieldName(2, QStringLiteral("Owner"));
        const QStringList names
            = { QStringLiteral("Plan launch"), QStringLiteral("Write notes"), QStringLiteral("Ship build") };
        for (qsizetype i = 0; i < names.size(); ++i) {
            table.mutableCells().insert({ i + 2, 1 }, Cell::fromRawValue(names[i]));
            table.mutableCells().insert({ i + 2, 2 }, Cell::fromRawValue(QStringLiteral("Ada")));
        }
        table.setRowCountHint(names.size() + 1);
        table.normalizeViews();
        Workbook workbook;
        workbook.setName(QStringLiteral("Roadmap"));
        workbook.setSheets({ table });
        return Workbook::fromJson(workbook.toJson());
    }

    // Data, settings and runtime folders of the run's own, private to this user; the services'
    // addresses are the fakes', the session is the fake's client token.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = programEnvironment(home);
        for (const char* folder : { "data", "config" }) {
            const QString path = home.filePath(QString::fromLatin1(folder));
            QDir().mkpath(path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        environment.insert(QStringLiteral("ZAVOVOZ_CLOUD_API_BASE_URL"), cloud.baseURL().toString());
        environment.insert(QStringLiteral("ZAVOVOZ_IDENTITY_BASE_URL"), identity.baseURL().toString());
        environment.insert(QStringLiteral("ZAVOVOZ_CLERK_PRODUCTION_PUBLISHABLE_KEY"), QStringLiteral("pk_test"));
        environment.insert(
            QStringLiteral("ZAVOVOZ_VERIFICATION_IDENTITY_CLIENT_TOKEN"), FakeIdentityServer::issuedClientToken());
        return environment;
    }

    QStringList arguments(const QString& name, const QUuid& project, const QString& size = QStringLiteral("1180x760"))
    {
        return { QStringLiteral("--zavovoz-verification-root"), home.filePath(QStringLiteral("root-") + name),
            QStringLiteral("--zavovoz-verification-disable-recents"), projectFlag,
            project.toString(QUuid::WithoutBraces), QStringLiteral("--zavovoz-verification-report"),
            home.filePath(QStringLiteral("out/%1.json").arg(name)), QStringLiteral("--zavovoz-verification-screenshot"),
            home.filePath(QStringLiteral("out/%1.png").arg(name)), QStringLiteral("--zavovoz-verification-window-size"),
            size, QStringLiteral("--zavovoz-verification-quit-after-report") };
    }

    // Runs the program to its end while the fakes answer it.
    RunResult run(const QStringList& launch, const QProcessEnvironment& environment)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProgram(QStringLiteral(ZAVOVOZ_EXECUTABLE));
        process.setArguments(launch);
        process.start();
        RunResult result;
        if (!process.waitForStarted())
            return result;
        const bool finished
            = waitForCondition([&] { return process.state() == QProcess::NotRunning; }, runLimitMilliseconds);
        if (!finished) {
            process.kill();
            process.waitForFinished();
        } else if (process.exitStatus() == QProcess::NormalExit) {
            result.status = process.exitCode();
        }
        result.standardError = process.readAllStandardError();
        const QString reportPath = launch.at(launch.indexOf(QStringLiteral("--zavovoz-verification-report")) + 1);
        QFile report(reportPath);
        if (report.open(QIODevice::ReadOnly))
            result.report = QJsonDocument::fromJson(report.readAll()).object();
        // A run that never ended says how far it came: its report, and what the fakes were asked.
        if (!finished) {
            result.standardError += QByteArray("\n[no end; report ") + (report.isOpen() ? "written" : "missing") + "]";
            for (const FakeHttpServer* server :
                { static_cast<const FakeHttpServer*>(&identity), static_cast<const FakeHttpServer*>(&cloud) }) {
                for (const auto& request : server->requests())
                    result.standardError += "\n" + request.method + " " + request.path.toUtf8();
            }
        }
        result.screenshot = launch.at(launch.indexOf(QStringLiteral("--zavovoz-verification-screenshot")) + 1);
        return result;
    }

    qsizetype requestsTo(const QByteArray& method, const QString& path) const
    {
        qsizetype count = 0;
        for (const auto& request : cloud.requestsTo(path))
            count += request.method == method;
        return count;
    }

    // Every file the run left under its home holds `secret` nowhere.
    void expectNoFileHolds(const QByteArray& secret) const
    {
        QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            EXPECT_FALSE(file.readAll().contains(secret)) << file.fileName().toStdString();
        }
    }

    TemporaryFolder home;
    FakeCloudProjectService cloud;
    FakeIdentityServer identity;
    QUuid projectID;
};

TEST_F(CloudVerificationRunTest, TheFirstWindowOpensTheCloudProjectAndShowsItsRecords)
{
    const struct {
        const char* name;
        QString size;
        int width;
        int height;
    } sizes[] = { { "default", QStringLiteral("1180x760"), 1180, 760 },
        { "minimum", QStringLiteral("1080x720"), 1080, 720 } };
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.name);
        const qsizetype readsBefore = requestsTo("GET", FakeCloudProjectService::projectPath(projectID));
        const RunResult result = run(arguments(QString::fromLatin1(size.name), projectID, size.size), environment());
        ASSERT_EQ(result.status, 0) << result.standardError.toStdString();
        EXPECT_FALSE(result.standardError.contains("Verification")) << result.standardError.toStdString();
        EXPECT_FALSE(result.standardError.contains(FakeIdentityServer::issuedClientToken().toUtf8()));

        const QJsonObject& report = result.report;
        EXPECT_EQ(report["hasActiveDocument"], true);
        EXPECT_EQ(report["workbookName"], QStringLiteral("Roadmap"));
        EXPECT_EQ(report["activeSheetName"], QStringLiteral("Tasks"));
        EXPECT_EQ(report["windowTitle"], QStringLiteral("Roadmap - Zavovoz"));
        EXPECT_TRUE(report["alertMessage"].isNull()) << report["alertMessage"].toString().toStdString();
        EXPECT_EQ(report["startScreenCloudItemCount"], 1);
        // A cloud project is no row of the verification library.
        EXPECT_EQ(report["libraryProjectCount"], 0);
        EXPECT_EQ(report["windowWidth"], size.width);
        EXPECT_EQ(report["windowHeight"], size.height);

        // The fakes were asked as a signed-in client asks: the session's tokens from the
        // identity service, on every request to the cloud service.
        EXPECT_GE(identity.tokenSkipCache.size(), 1);
        // (An activation of the window after the opening may read it once more, as a refresh.)
        EXPECT_GT(requestsTo("GET", FakeCloudProjectService::projectPath(projectID)), readsBefore);
        EXPECT_GE(requestsTo("GET", QStringLiteral("/api/v1/bootstrap")), 1);
        for (const auto& request : cloud.requests()) {
            EXPECT_TRUE(request.header("Authorization").value_or(QByteArray()).startsWith("Bearer jwt-"))
                << request.method.toStdString() << " " << request.path.toStdString();
        }
        // It left the project as it found it: nothing was saved.
        EXPECT_TRUE(cloud.acceptedPatches(projectID).isEmpty());
        EXPECT_EQ(cloud.acceptedSnapshots(projectID), 0);

        // The program materialised the records it shows: its cache of the project holds them.
        const cloud::ZavovozCloudProjectCache cache(home.filePath(QStringLiteral("data/Zavovoz")));
        const std::optional<cloud::ZavovozCloudCachedProject> cached = cache.loadCachedCloudProject(projectID);
        ASSERT_TRUE(cached);
        EXPECT_EQ(cached->payload.activeSheet().rawValue(4, 1), QStringLiteral("Ship build"));

        // The screenshot is the window with the workspace: the sidebar's background at the left
        // edge and the grid drawn inside the card.
        const QImage image(result.screenshot);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(size.width, size.height));
        EXPECT_EQ(image.pixel(40, image.height() / 2), qRgb(0xFC, 0xFB, 0xFA));
        // A band across the header and the first rows, whatever the height of the menu bar above.
        QSet<QRgb> card;
        for (int y = 140; y < 240; y += 4)
            for (int x = 240; x < 700; x += 2)
                card.insert(image.pixel(x, y));
        EXPECT_GT(card.size(), 2);
    }
    // The session token reached no file: not the settings, the data folder or the library.
    expectNoFileHolds(FakeIdentityServer::issuedClientToken().toUtf8());
}

TEST_F(CloudVerificationRunTest, AProjectThatCannotBeOpenedOrALaunchThatIsRefusedOpensNothing)
{
    const QUuid unknown = QUuid::createUuid();
    cloud.refuse("GET", FakeCloudProjectService::projectPath(unknown), 404, QStringLiteral("project_not_found"),
        QStringLiteral("Project not found."));
    struct Case {
        const char* name;
        QUuid project;
        bool handsToken;
        QString identityAddress; // replaces the fake's, when set
        QString keyWindow; // the alert, the sign-in panel or the window itself
        bool alert;
        const char* standardError; // a line the run writes, when set
        bool reachesCloud;
    };
    const Case cases[] = {
        { "unknown project", unknown, true, {}, QStringLiteral("Notice"), true, nullptr, true },
        // Without a session the store asks for a sign-in instead.
        { "signed out", projectID, false, {}, QStringLiteral("Zavovoz Cloud"), false, nullptr, false },
        { "identity elsewhere", projectID, true, QStringLiteral("https://accounts.example.com"),
            QStringLiteral("Zavovoz"), false,
            "Verification cloud project refused: The identity service address in ZAVOVOZ_IDENTITY_BASE_URL is not "
            "on this machine.",
            false },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QProcessEnvironment env = environment();
        if (!testCase.handsToken)
            env.remove(QStringLiteral("ZAVOVOZ_VERIFICATION_IDENTITY_CLIENT_TOKEN"));
        if (!testCase.identityAddress.isEmpty())
            env.insert(QStringLiteral("ZAVOVOZ_IDENTITY_BASE_URL"), testCase.identityAddress);
        const qsizetype cloudRequests = cloud.requests().size();
        const RunResult result = run(arguments(QString::fromLatin1(testCase.name), testCase.project), env);
        ASSERT_EQ(result.status, 0) << result.standardError.toStdString();
        if (testCase.standardError) {
            EXPECT_TRUE(result.standardError.contains(testCase.standardError)) << result.standardError.toStdString();
        }
        EXPECT_EQ(result.report["hasActiveDocument"], false);
        EXPECT_EQ(result.report["windowTitle"], testCase.keyWindow);
        EXPECT_EQ(result.report["alertMessage"].isString(), testCase.alert);
        EXPECT_EQ(cloud.requests().size() > cloudRequests, testCase.reachesCloud);
    }
}

} // namespace
} // namespace zavovoz::testing
