// The verification arguments as a harness passes them: values, defaults and malformed input.

#include "Shell/VerificationLaunchConfiguration.h"
#include "AppServices/LaunchKind.h"
#include "Shell/VerificationCloudSession.h"

#include <QDir>
#include <gtest/gtest.h>

namespace zavovoz::testing {
namespace {

using Seed = VerificationLaunchConfiguration::SeedProject;

struct WindowSizeCase {
    const char* text;
    std::optional<QSizeF> expected;
};

TEST(VerificationLaunchConfigurationTest, WindowSizesNeedExactlyTwoPositiveNumbers)
{
    const WindowSizeCase cases[] = {
        { "1180x760", QSizeF(1180, 760) },
        { "1180 X 760", QSizeF(1180, 760) },
        { "1180,760", QSizeF(1180, 760) },
        { "1180x760x", QSizeF(1180, 760) },
        { " 1200.5 x\n800 ", QSizeF(1200.5, 800) },
        { "1180xabcx760", QSizeF(1180, 760) },
        { "1180x0", std::nullopt },
        { "1180x-760", std::nullopt },
        { "1180", std::nullopt },
        { "1180x760x500", std::nullopt },
        { "wide x tall", std::nullopt },
        { "", std::nullopt },
        { "1180px x 760", std::nullopt },
        { "1180,5x760", std::nullopt },
    };
    for (const WindowSizeCase& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        EXPECT_EQ(
            VerificationLaunchConfiguration::parseWindowSize(QString::fromUtf8(testCase.text)), testCase.expected);
    }
}

TEST(VerificationLaunchConfigurationTest, NoVerificationArgumentsLeaveEveryDefault)
{
    const VerificationLaunchConfiguration configuration
        = VerificationLaunchConfiguration::parse({ QStringLiteral("/home/me/data.csv") });
    EXPECT_FALSE(configuration.libraryURL);
    EXPECT_FALSE(configuration.ignoresDocumentOpenEvents);
    EXPECT_FALSE(configuration.disableRecents);
    EXPECT_FALSE(configuration.seedProject);
    EXPECT_FALSE(configuration.openWorkspace);
    EXPECT_FALSE(configuration.reportURL);
    EXPECT_FALSE(configuration.screenshotURL);
    EXPECT_FALSE(configuration.quitAfterReport);
    EXPECT_FALSE(configuration.windowSize);
    EXPECT_FALSE(LaunchKind::isAutomatedLaunch({ QStringLiteral("/home/me/data.csv") }));
}

TEST(VerificationLaunchConfigurationTest, AFullHarnessLaunchSetsEveryField)
{
    const QStringList arguments = { QStringLiteral("--zavovoz-verification-root"), QStringLiteral("/tmp/run/./a/../b"),
        QStringLiteral("--zavovoz-verification-disable-recents"), QStringLiteral("--zavovoz-verification-seed-project"),
        QStringLiteral("sales-crm"), QStringLiteral("--zavovoz-verification-open-workspace"),
        QStringLiteral("automations"), QStringLiteral("--zavovoz-verification-report"),
        QStringLiteral("out/report.json"), QStringLiteral("--zavovoz-verification-screenshot"),
        QStringLiteral("/tmp/shot.png"), QStringLiteral("--zavovoz-verification-quit-after-report"),
        QStringLiteral("--zavovoz-verification-window-size"), QStringLiteral("1200x800") };
    const VerificationLaunchConfiguration configuration = VerificationLaunchConfiguration::parse(arguments);
    EXPECT_EQ(configuration.libraryURL, QUrl::fromLocalFile(QStringLiteral("/tmp/run/b/Library/library.db")));
    EXPECT_TRUE(configuration.ignoresDocumentOpenEvents);
    EXPECT_TRUE(configuration.disableRecents);
    EXPECT_EQ(configuration.seedProject, Seed::salesCRM);
    EXPECT_EQ(configuration.openWorkspace, SpreadsheetWorkspaceSection::automations);
    EXPECT_EQ(configuration.reportURL, QUrl::fromLocalFile(QDir::current().absoluteFilePath("out/report.json")));
    EXPECT_EQ(configuration.screenshotURL, QUrl::fromLocalFile(QStringLiteral("/tmp/shot.png")));
    EXPECT_TRUE(configuration.quitAfterReport);
    EXPECT_EQ(configuration.windowSize, QSizeF(1200, 800));
    EXPECT_TRUE(LaunchKind::isAutomatedLaunch(arguments));
    // Only the files and links count as documents, never a flag's value.
    EXPECT_TRUE(VerificationLaunchConfiguration::documentArguments(arguments).isEmpty());
}

struct ValueCase {
    const char* name;
    QStringList arguments;
    std::optional<Seed> seed;
    std::optional<SpreadsheetWorkspaceSection> workspace;
    bool hasLibrary;
};

TEST(VerificationLaunchConfigurationTest, AValueIsTheNextArgumentOfTheFirstOccurrenceAndMustMatchExactly)
{
    const QString seedFlag = QStringLiteral("--zavovoz-verification-seed-project");
    const QString workspaceFlag = QStringLiteral("--zavovoz-verification-open-workspace");
    const QString rootFlag = QStringLiteral("--zavovoz-verification-root");
    const ValueCase cases[] = {
        { "each seed", { seedFlag, "blank" }, Seed::blank, std::nullopt, false },
        { "project tracker", { seedFlag, "project-tracker" }, Seed::projectTracker, std::nullopt, false },
        { "capital letter", { seedFlag, "Blank" }, std::nullopt, std::nullopt, false },
        { "first occurrence", { seedFlag, "blank", seedFlag, "sales-crm" }, Seed::blank, std::nullopt, false },
        { "first occurrence unknown", { seedFlag, "none", seedFlag, "blank" }, std::nullopt, std::nullopt, false },
        { "flag as value", { seedFlag, workspaceFlag, "data" }, std::nullopt, SpreadsheetWorkspaceSection::data,
            false },
        { "flag last", { workspaceFlag, "automations", seedFlag }, std::nullopt,
            SpreadsheetWorkspaceSection::automations, false },
        { "workspace unknown", { workspaceFlag, "Automations" }, std::nullopt, std::nullopt, false },
        { "root last", { seedFlag, "blank", rootFlag }, Seed::blank, std::nullopt, false },
        { "root", { rootFlag, "/tmp/r" }, std::nullopt, std::nullopt, true },
    };
    for (const ValueCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const VerificationLaunchConfiguration configuration
            = VerificationLaunchConfiguration::parse(testCase.arguments);
        EXPECT_EQ(configuration.seedProject, testCase.seed);
        EXPECT_EQ(configuration.openWorkspace, testCase.workspace);
        EXPECT_EQ(configuration.libraryURL.has_value(), testCase.hasLibrary);
        // Without a root the application honours opened files.
        EXPECT_EQ(configuration.ignoresDocumentOpenEvents, testCase.hasLibrary);
    }
}

TEST(VerificationLaunchConfigurationTest, DocumentsAreTheArgumentsThatAreNoFlagsAndNoFlagValues)
{
    const QStringList arguments = { QStringLiteral("a.csv"), QStringLiteral("--zavovoz-verification-report"),
        QStringLiteral("report.json"), QStringLiteral("--some-other-flag"), QStringLiteral("zavovoz://cloud-refresh"),
        QStringLiteral("--zavovoz-verification-quit-after-report"), QStringLiteral("b.xlsx") };
    EXPECT_EQ(VerificationLaunchConfiguration::documentArguments(arguments),
        QStringList({ QStringLiteral("a.csv"), QStringLiteral("zavovoz://cloud-refresh"), QStringLiteral("b.xlsx") }));
}

TEST(VerificationLaunchConfigurationTest, TheCloudProjectIsAnIdentifierAndNeverADocument)
{
    const QString flag = QStringLiteral("--zavovoz-verification-cloud-project");
    const QUuid id = QUuid::createUuid();
    const struct {
        const char* name;
        QStringList arguments;
        std::optional<QUuid> expected;
    } cases[] = {
        { "plain", { flag, id.toString(QUuid::WithoutBraces) }, id },
        { "braces and spaces", { flag, QStringLiteral(" ") + id.toString() + QStringLiteral(" ") }, id },
        { "upper case", { flag, id.toString(QUuid::WithoutBraces).toUpper() }, id },
        { "not an identifier", { flag, QStringLiteral("Roadmap") }, std::nullopt },
        { "null identifier", { flag, QUuid().toString() }, std::nullopt },
        { "flag last", { flag }, std::nullopt },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(VerificationLaunchConfiguration::parse(testCase.arguments).cloudProjectID, testCase.expected);
        EXPECT_TRUE(LaunchKind::isAutomatedLaunch(testCase.arguments));
    }
    EXPECT_EQ(VerificationLaunchConfiguration::documentArguments({ flag, id.toString(), QStringLiteral("a.csv") }),
        QStringList { QStringLiteral("a.csv") });
}

TEST(VerificationCloudSessionTest, OnlyServicesThatTheEnvironmentPutsOnThisMachineAreReached)
{
    const struct {
        const char* name;
        const char* cloud; // null: unset
        const char* identity;
        const char* refusal; // null: allowed
    } cases[] = {
        { "both loopback", "http://127.0.0.1:4100", "http://localhost:4200/", nullptr },
        { "other loopback address and https", "https://127.0.0.2:4100", " http://[::1]:4200 ", nullptr },
        { "cloud unset", nullptr, "http://127.0.0.1:4200",
            "The cloud address is not set in ZAVOVOZ_CLOUD_API_BASE_URL." },
        { "identity blank", "http://127.0.0.1:4100", "  ",
            "The identity service address is not set in ZAVOVOZ_IDENTITY_BASE_URL." },
        { "cloud elsewhere", "https://api.zavovoz.app", "http://127.0.0.1:4200",
            "The cloud address in ZAVOVOZ_CLOUD_API_BASE_URL is not on this machine." },
        { "loopback as a user name", "http://127.0.0.1@example.com", "http://127.0.0.1:4200",
            "The cloud address in ZAVOVOZ_CLOUD_API_BASE_URL is not on this machine." },
        { "a name that ends like localhost", "http://127.0.0.1:4100", "http://evil-localhost.example",
            "The identity service address in ZAVOVOZ_IDENTITY_BASE_URL is not on this machine." },
        { "not a web address", "file:///tmp/cloud", "http://127.0.0.1:4200",
            "The cloud address in ZAVOVOZ_CLOUD_API_BASE_URL is not on this machine." },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QProcessEnvironment environment;
        if (testCase.cloud)
            environment.insert(QStringLiteral("ZAVOVOZ_CLOUD_API_BASE_URL"), QString::fromUtf8(testCase.cloud));
        if (testCase.identity)
            environment.insert(QStringLiteral("ZAVOVOZ_IDENTITY_BASE_URL"), QString::fromUtf8(testCase.identity));
        const std::optional<QString> refusal = VerificationCloudSession::refusal(environment);
        EXPECT_EQ(
            refusal, testCase.refusal ? std::optional<QString>(QString::fromUtf8(testCase.refusal)) : std::nullopt);
    }
}

TEST(VerificationCloudSessionTest, TheTokenIsTakenOutOfTheEnvironmentOnce)
{
    qputenv(VerificationCloudSession::clientTokenVariable, " client-token-1\n");
    EXPECT_EQ(VerificationCloudSession::takeClientToken(), QStringLiteral("client-token-1"));
    EXPECT_FALSE(qEnvironmentVariableIsSet(VerificationCloudSession::clientTokenVariable));
    EXPECT_EQ(VerificationCloudSession::takeClientToken(), std::nullopt);
    qputenv(VerificationCloudSession::clientTokenVariable, "  ");
    EXPECT_EQ(VerificationCloudSession::takeClientToken(), std::nullopt);
    EXPECT_FALSE(qEnvironmentVariableIsSet(VerificationCloudSession::clientTokenVariable));
}

} // namespace
} // namespace zavovoz::testing
