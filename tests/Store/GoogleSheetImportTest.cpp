#include "CreationFixture.h"

#include "ImportExport/GoogleSheets/GoogleSheetsImportClient.h"
#include "ImportExport/GoogleSheets/GoogleSheetsImportError.h"
#include "Store/Core/GoogleSheetImport.h"
#include "Store/Editing/CellEditing.h"
#include "TestSupport/FakeHttpServer.h"
#include "TestSupport/LogCapture.h"

namespace zavovoz::testing {
namespace {

const QString importPath = QStringLiteral("/api/google-sheets/import");
const QString sheetLink
    = QStringLiteral("https://docs.google.com/spreadsheets/d/1BxiMVs0XRA5nFMdKvBdBZjgmUUqptlbs74OgvE2upms/edit");
const QUuid adaRecord("{66666666-6666-4666-8666-666666666666}");
const QUuid coreRecord("{77777777-7777-4777-8777-777777777777}");
const QUuid teamField("{33333333-3333-4333-8333-333333333333}");

// People linked to their teams, with one warning.
const QByteArray linkedAnswer = R"({"source":{"type":"google_sheets","spreadsheetId":"1Bxi"},
 "project":{"name":"CRM import","tables":[
  {"id":"11111111-1111-4111-8111-111111111111","name":"People","fields":[
    {"id":"22222222-2222-4222-8222-222222222222","name":"Name","type":"text"},
    {"id":"33333333-3333-4333-8333-333333333333","name":"Team","type":"linkedRecord",
     "linkedRecord":{"targetTableId":"44444444-4444-4444-8444-444444444444",
                     "displayFieldId":"55555555-5555-4555-8555-555555555555","allowsMultiple":false}}],
   "records":[{"id":"66666666-6666-4666-8666-666666666666","cells":{"Name":"Ada","Team":"Core"}}]},
  {"id":"44444444-4444-4444-8444-444444444444","name":"Teams","fields":[
    {"id":"55555555-5555-4555-8555-555555555555","name":"Name","type":"text"}],
   "records":[{"id":"77777777-7777-4777-8777-777777777777","cells":{"Name":"Core"}}]}],
 "links":[{"sourceRecordId":"66666666-6666-4666-8666-666666666666",
           "sourceFieldId":"33333333-3333-4333-8333-333333333333",
           "targetRecordIds":["77777777-7777-4777-8777-777777777777"]}],
 "warnings":[{"code":"formula_dropped","message":"A formula was kept as text."}]}})";

class GoogleSheetImportTest : public CreationFixture {
protected:
    void SetUp() override
    {
        CreationFixture::SetUp();
        qputenv(GoogleSheetsImportClient::baseURLVariable, server.baseURL().toString().toUtf8());
    }
    void TearDown() override { qunsetenv(GoogleSheetsImportClient::baseURLVariable); }

    void answer(int status, const QByteArray& body, int delayMilliseconds = 0)
    {
        server.answer(
            "POST", importPath, { status, { { "X-Zavovoz-Import-Request-Id", "req-9" } }, body, delayMilliseconds });
    }

    // Starts an import; the returned flag turns true when it has ended, `failure` holding its error.
    std::shared_ptr<bool> start(const QString& link, std::exception_ptr& failure)
    {
        auto ended = std::make_shared<bool>(false);
        store->googleSheetImport().importGoogleSheet(link, [ended, &failure](std::exception_ptr error) {
            failure = error;
            *ended = true;
        });
        return ended;
    }
    std::exception_ptr runImport(const QString& link)
    {
        std::exception_ptr failure;
        const std::shared_ptr<bool> ended = start(link, failure);
        EXPECT_TRUE(waitUntil([&] { return *ended; }));
        return failure;
    }
    static std::optional<GoogleSheetsImportError> importError(const std::exception_ptr& failure)
    {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const GoogleSheetsImportError& error) {
            return error;
        } catch (...) {
        }
        return std::nullopt;
    }
    QStringList trail() const
    {
        QStringList lines;
        for (const QString& line : log.lines())
            lines.append(line.section(QLatin1Char(' '), 1, 3));
        return lines;
    }

    FakeHttpServer server;
    LogCapture log { "GoogleSheetsImport" };
};

TEST_F(GoogleSheetImportTest, ASheetWithLinksBecomesALocalProjectOpenedWithItsLinks)
{
    signedOutAndLoaded();
    const QUuid plan = openProjectOfTables({ QStringLiteral("Stock") });
    // A slow service: the edit made while it works is saved into the old project.
    answer(200, linkedAnswer, 200);
    std::exception_ptr failure;
    const std::shared_ptr<bool> ended = start(sheetLink, failure);
    EXPECT_TRUE(store->projectLibrary().isGoogleSheetImporting());
    ASSERT_TRUE(server.waitForRequests(1));
    store->editing().setCellValue(QStringLiteral("Lamp"), ViewCell(2, 1));
    ASSERT_TRUE(waitUntil([&] { return *ended; }));
    ASSERT_FALSE(failure);
    EXPECT_FALSE(store->projectLibrary().isGoogleSheetImporting());
    EXPECT_FALSE(store->projectLibrary().isProjectCreationInFlight());

    EXPECT_EQ(repository->loadWorkbook(plan).sheets().first().rawValue(2, 1), "Lamp");
    ASSERT_TRUE(store->activeProjectID().has_value());
    EXPECT_NE(*store->activeProjectID(), plan);
    EXPECT_EQ(store->statusText(), "Imported Google Sheet");
    EXPECT_EQ(tableNames(), QStringList({ "People", "Teams" }));
    EXPECT_TRUE(libraryNames().contains("CRM import"));
    bool linked = false;
    for (const WorkbookRecordLink& link : store->workbook().recordLinks())
        linked = linked || (link.sourceRecordID == adaRecord && link.targetRecordIDs == QList<QUuid> { coreRecord });
    EXPECT_TRUE(linked) << "the opened workbook was read back with its links";

    EXPECT_EQ(trail(),
        QStringList({ "Desktop import started", "Desktop request started", "Desktop response received",
            "Desktop response decoded", "Desktop import produced", "Desktop project save", "Desktop project save" }));
    const QString tags = QStringLiteral("sheet_id=1BxiMVs0...upms api_request_id=req-9");
    EXPECT_EQ(log.lines().first(), "[Zavovoz][GoogleSheetsImport] Desktop import started sheet_id=1BxiMVs0...upms");
    EXPECT_EQ(log.linesContaining("Desktop import produced warnings " + tags + " warnings=1").size(), 1);
    EXPECT_EQ(log.linesContaining("Desktop project save starting " + tags
                     + " project=\"CRM import\" tables=2 fields=3 records=62 non_empty_cells=3 links=1")
                  .size(),
        1);
    EXPECT_EQ(log.linesContaining("Desktop project save succeeded " + tags + " elapsed_ms=").size(), 1);
}

TEST_F(GoogleSheetImportTest, ASecondImportWhileOneRunsIsRefusedWithAMessage)
{
    signedOutAndLoaded();
    answer(200, linkedAnswer, 200);
    std::exception_ptr firstFailure;
    const std::shared_ptr<bool> first = start(sheetLink, firstFailure);
    std::exception_ptr secondFailure;
    const std::shared_ptr<bool> second = start(sheetLink, secondFailure);
    ASSERT_TRUE(*second) << "the refusal is immediate";
    const std::optional<GoogleSheetsImportError> refused = importError(secondFailure);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->errorDescription(), "A Google Sheets import is already running. Wait for it to finish.");
    EXPECT_EQ(store->statusText(), "Google Sheets import already running");
    EXPECT_EQ(
        log.linesContaining("Desktop import ignored because another Google Sheets import is already running").size(),
        1);

    ASSERT_TRUE(waitUntil([&] { return *first; }));
    EXPECT_FALSE(firstFailure);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(store->statusText(), "Imported Google Sheet");
    EXPECT_FALSE(runImport(sheetLink)) << "after the first one ends a new import runs";
}

TEST_F(GoogleSheetImportTest, FailuresReachTheCallerAndLeaveTheOpenProject)
{
    const QString retry = QStringLiteral("Import failed. Try again in a moment.");
    const struct {
        const char* name;
        QString link;
        int status;
        QByteArray body;
        bool inTeamlessAccount;
        GoogleSheetsImportError::Kind kind;
        QString message;
        QString line;
    } cases[] = {
        { "not a sheet link", "https://example.com/x", 200, linkedAnswer, false,
            GoogleSheetsImportError::Kind::invalidURL, "This does not look like a Google Sheets link.",
            "Desktop import failed before project save sheet_id=unknown elapsed_ms=" },
        { "the service refuses", sheetLink, 404, R"({"error":{"message":"The sheet is private."}})", false,
            GoogleSheetsImportError::Kind::requestFailed, "The sheet is private.", "error=\"The sheet is private.\"" },
        { "an unreadable answer", sheetLink, 200, "{}", false, GoogleSheetsImportError::Kind::invalidResponse,
            "Zavovoz could not read the import response.", "Desktop import failed before project save" },
        { "a signed-in user without a team", sheetLink, 200, linkedAnswer, true,
            GoogleSheetsImportError::Kind::requestFailed, "Create or choose a team to share projects with coworkers.",
            "Desktop project save failed sheet_id=1BxiMVs0...upms api_request_id=req-9 elapsed_ms=" },
    };
    signedOutAndLoaded();
    const QUuid plan = openProjectOfTables({ QStringLiteral("Stock") });
    for (const auto& testCase : cases) {
        log.clear();
        answer(testCase.status, testCase.body);
        if (testCase.inTeamlessAccount) {
            ZavovozCloudAccount account;
            account.userEmail = QStringLiteral("ana@example.com");
            account.onboardingComplete = true;
            identity.setCloudAccount(account);
            signIn->signedIn = true;
        }
        const std::optional<GoogleSheetsImportError> error = importError(runImport(testCase.link));
        ASSERT_TRUE(error.has_value()) << testCase.name;
        EXPECT_EQ(error->kind(), testCase.kind) << testCase.name;
        EXPECT_EQ(error->errorDescription(), testCase.message) << testCase.name;
        EXPECT_EQ(log.linesContaining(testCase.line).size(), 1) << testCase.name << "\n"
                                                                << log.lines().join('\n').toStdString();
        EXPECT_FALSE(store->projectLibrary().isGoogleSheetImporting());
        EXPECT_FALSE(store->projectLibrary().isProjectCreationInFlight());
        EXPECT_EQ(store->activeProjectID(), plan) << testCase.name;
    }
    EXPECT_EQ(libraryNames(), QStringList({ "Plan" }));
}

TEST_F(GoogleSheetImportTest, ACloudProjectGetsLinkFieldsAsText)
{
    teamMember();
    answer(200, linkedAnswer);
    ASSERT_FALSE(runImport(sheetLink));
    ASSERT_EQ(bridge->creations.size(), 1);
    const RecordingCloudBridge::Creation& creation = bridge->creations.first();
    EXPECT_EQ(creation.name, "CRM import");
    EXPECT_EQ(creation.status, "Imported Google Sheet in Cloud");
    const SpreadsheetSheet& people = creation.workbook.sheets().first();
    EXPECT_EQ(people.columnTypes().value(2), SheetColumnType::text);
    EXPECT_FALSE(people.fieldOptions().contains(2));
    EXPECT_EQ(people.rawValue(2, 2), "Core");
    EXPECT_EQ(log.linesContaining("Desktop Cloud import used calculated-value fallback links=1").size(), 1);
    EXPECT_EQ(store->statusText(), "Imported Google Sheet in Cloud");
    EXPECT_FALSE(store->projectLibrary().isProjectCreationInFlight());
    EXPECT_TRUE(libraryNames().isEmpty()) << "nothing was stored locally";
}

TEST_F(GoogleSheetImportTest, AnImportWhileAProjectIsBeingCreatedIsNotASuccess)
{
    signedOutAndLoaded();
    store->projectLibrary().setIsProjectCreationInFlight(true);
    std::exception_ptr failure;
    store->googleSheetImport().createProjectFromGoogleSheetsImport(
        GoogleSheetsImportResult(), "Imported Google Sheet", [&failure](std::exception_ptr error) { failure = error; });
    const std::optional<GoogleSheetsImportError> error = importError(failure);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->errorDescription(), "Another project is being created or opened. Try again in a moment.");
    EXPECT_TRUE(libraryNames().isEmpty());
}

} // namespace
} // namespace zavovoz::testing
