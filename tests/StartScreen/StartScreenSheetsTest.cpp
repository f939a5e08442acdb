#include "EmptyStateFixture.h"

#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/Controls/SheetProgressBar.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetChoiceRow.h"
#include "DesignSystem/Rows/SheetNavigationRow.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"
#include "ImportExport/GoogleSheets/GoogleSheetsImportClient.h"
#include "ImportExport/GoogleSheets/GoogleSheetsImportError.h"
#include "StartScreen/GoogleSheetsImportSheet.h"
#include "StartScreen/ImportOptionsSheet.h"
#include "StartScreen/ImportProgressContent.h"
#include "StartScreen/StartScreenImportProgressOverlay.h"
#include "StartScreen/TemplatesSheet.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Support/UuidText.h"
#include "TestSupport/FakeHttpServer.h"
#include "TestSupport/OrdersFile.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QSettings>

namespace zavovoz::testing {
namespace {

class StartScreenSheetsTest : public EmptyStateFixture {
protected:
    QString writeCSV(const QString& name)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Name,Age\nAda,36\nGrace,45\n");
        return path;
    }
    // Files dragged in and dropped on the screen; whether the drop was accepted.
    bool dropFiles(const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPoint centre = view->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the screen: the application's routing of drags needs a drag in progress.
        QObject* target = view.get();
        target->event(&enter);
        QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        target->event(&drop);
        return drop.isAccepted();
    }
    bool creationEnded() const
    {
        return !store->projectLibrary().isProjectCreationInFlight() && !store->projectLibrary().isProjectOpening()
            && !store->projectLibrary().projectImportProgress();
    }
    void typeLink(const QString& text)
    {
        QLineEdit* field = view->googleSheetsImportSheet()->urlField();
        field->clear();
        QTest::keyClicks(field, text);
    }
};

TEST_F(StartScreenSheetsTest, TemplatesSheetListsTheEightTemplatesAndAPickMakesThatProjectOnDisk)
{
    signedOutAndLoaded();
    showView();
    click(shown(QStringLiteral("start-screen-templates-see-all")));
    ASSERT_TRUE(view->isShowingTemplates());
    TemplatesSheet* sheet = view->templatesSheet();
    QStringList identifiers;
    for (SheetChoiceRow* card : sheet->cards())
        identifiers.append(card->objectName());
    EXPECT_EQ(identifiers,
        QStringList({ "start-screen-template-Sales CRM", "start-screen-template-Project Tracker",
            "start-screen-template-Content Calendar", "start-screen-template-Product Roadmap",
            "start-screen-template-Inventory Tracking", "start-screen-template-Marketing Campaign Planner",
            "start-screen-template-Event Planning", "start-screen-template-Social Media Calendar" }));
    // Two to a row: Inventory Tracking sits beside Marketing Campaign Planner.
    EXPECT_EQ(sheet->cards().at(4)->y(), sheet->cards().at(5)->y());
    EXPECT_LT(sheet->cards().at(4)->x(), sheet->cards().at(5)->x());

    click(sheet->findChild<QWidget*>(QStringLiteral("start-screen-sheet-cancel")));
    EXPECT_FALSE(view->isShowingTemplates());
    EXPECT_TRUE(seededPicks.isEmpty());
    EXPECT_TRUE(libraryNames().isEmpty());

    view->presentTemplates();
    click(view->templatesSheet()->cards().at(6));
    EXPECT_FALSE(view->isShowingTemplates()) << "dismissed before the action runs";
    EXPECT_EQ(seededPicks, QList<SeededProjectTemplate>({ SeededProjectTemplate::eventPlanning }));
    ASSERT_TRUE(waitUntil([&] { return store->activeProjectID().has_value() && creationEnded(); }, 30000));
    EXPECT_EQ(libraryNames(), QStringList({ "Event Planning" }));
    EXPECT_GE(repository->loadWorkbook(*store->activeProjectID()).sheets().size(), 2);
}

TEST_F(StartScreenSheetsTest, SalesCRMCardCreatesTheTemplateWithItsTablesAndNeverTheSeededAction)
{
    signedOutAndLoaded();
    showView();
    click(shown(QStringLiteral("start-screen-template-card-sales-crm")));
    ASSERT_TRUE(waitUntil([&] { return store->activeProjectID().has_value() && creationEnded(); }, 30000));
    EXPECT_TRUE(seededPicks.isEmpty());
    EXPECT_EQ(libraryNames(), QStringList({ "Sales CRM" }));
    QStringList tables;
    // The workbook is held: a loop over the tables of a temporary one reads freed memory.
    const Workbook stored = repository->loadWorkbook(*store->activeProjectID());
    for (const SpreadsheetSheet& table : stored.sheets())
        tables.append(table.name());
    EXPECT_TRUE(tables.contains(QStringLiteral("Accounts"))) << tables.join(", ").toStdString();
    EXPECT_TRUE(tables.contains(QStringLiteral("Opportunities"))) << tables.join(", ").toStdString();
}

TEST_F(StartScreenSheetsTest, ImportOptionsOpenTheFilePanelOrTheGoogleSheetsSheetAfterClosing)
{
    signedOutAndLoaded();
    showView();
    click(shown(QStringLiteral("start-screen-import-file-row")));
    ASSERT_TRUE(view->isShowingImportOptions());
    click(view->importOptionsSheet()->findChild<QWidget*>(QStringLiteral("start-screen-sheet-cancel")));
    EXPECT_FALSE(view->isShowingImportOptions());
    EXPECT_TRUE(panels->openTypes.isEmpty());

    panels->openAnswers.append(QUrl::fromLocalFile(writeCSV(QStringLiteral("People.csv"))));
    view->presentImportOptions();
    click(view->importOptionsSheet()->localFileRow());
    EXPECT_FALSE(view->isShowingImportOptions());
    EXPECT_EQ(panels->openTypes.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return store->activeProjectID().has_value() && creationEnded(); }, 30000));
    EXPECT_EQ(libraryNames().size(), 1);

    view->presentImportOptions();
    click(view->importOptionsSheet()->googleSheetRow());
    EXPECT_FALSE(view->isShowingImportOptions());
    EXPECT_TRUE(view->isShowingGoogleSheetsImport());
}

TEST_F(StartScreenSheetsTest, GoogleSheetsSheetSubmitsTheTrimmedLinkShowsProgressAndThenTheFailureOrCloses)
{
    QStringList links;
    EmptyStateActions::Completion finish;
    EmptyStateActions actions = storeActions();
    actions.googleSheetsImportAction = [&](const QString& link, EmptyStateActions::Completion done) {
        links.append(link);
        finish = std::move(done);
    };
    showView();
    view->setActions(actions);
    view->presentGoogleSheetsImport();
    GoogleSheetsImportSheet* sheet = view->googleSheetsImportSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet->urlField()->hasFocus(); }));

    typeLink(QStringLiteral("   "));
    EXPECT_FALSE(sheet->importButton()->isEnabled());
    QTest::keyClick(sheet->urlField(), Qt::Key_Return);
    EXPECT_TRUE(links.isEmpty());

    typeLink(QStringLiteral("  docs.google.com/spreadsheets/d/  "));
    QTest::keyClick(sheet->urlField(), Qt::Key_Return);
    EXPECT_EQ(links, QStringList({ "docs.google.com/spreadsheets/d/" }));
    EXPECT_TRUE(sheet->isImporting());
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("google-sheets-import-progress"))->isVisible());
    EXPECT_FALSE(sheet->importButton()->isVisible()) << "no buttons while importing";
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(view->isShowingGoogleSheetsImport()) << "the sheet closes by itself";
    auto* progress = sheet->findChild<ImportProgressContent*>();
    EXPECT_EQ(progress->titleLabel()->text(), QStringLiteral("Importing Google Sheet"));
    EXPECT_EQ(progress->messageLabel()->text(), QStringLiteral("Importing shared sheet"));

    finish(std::make_exception_ptr(GoogleSheetsImportError(GoogleSheetsImportError::Kind::invalidURL)));
    EXPECT_FALSE(sheet->isImporting());
    auto* error = sheet->findChild<SheetInlineHint*>(QStringLiteral("google-sheets-import-error"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->textLabel()->text(), QStringLiteral("This does not look like a Google Sheets link."));
    EXPECT_EQ(sheet->sheetURL(), QStringLiteral("  docs.google.com/spreadsheets/d/  ")) << "kept as typed";
    EXPECT_TRUE(sheet->urlField()->hasFocus());

    click(sheet->importButton());
    EXPECT_EQ(links.size(), 2);
    EXPECT_FALSE(sheet->errorMessage().has_value()) << "cleared when the next import starts";
    finish(nullptr);
    EXPECT_FALSE(view->isShowingGoogleSheetsImport());
}

TEST_F(StartScreenSheetsTest, AGoogleSheetsImportWhileAnotherRunsKeepsTheSheetOpenWithAMessage)
{
    FakeHttpServer server;
    qputenv(GoogleSheetsImportClient::baseURLVariable, server.baseURL().toString().toUtf8());
    server.answer("POST", QStringLiteral("/api/google-sheets/import"),
        { 500, {}, R"({"error":{"message":"Sheet is private."}})", 400 });
    signedOutAndLoaded();
    showView();
    const QString link
        = QStringLiteral("https://docs.google.com/spreadsheets/d/1BxiMVs0XRA5nFMdKvBdBZjgmUUqptlbs74OgvE2upms/edit");

    bool firstEnded = false;
    store->googleSheetImport().importGoogleSheet(link, [&](std::exception_ptr) { firstEnded = true; });
    ASSERT_TRUE(store->projectLibrary().isGoogleSheetImporting());

    view->presentGoogleSheetsImport();
    GoogleSheetsImportSheet* sheet = view->googleSheetsImportSheet();
    typeLink(link);
    click(sheet->importButton());
    EXPECT_TRUE(view->isShowingGoogleSheetsImport()) << "a refused import is no success";
    EXPECT_FALSE(sheet->isImporting());
    ASSERT_TRUE(sheet->errorMessage().has_value());
    EXPECT_EQ(
        *sheet->errorMessage(), QStringLiteral("A Google Sheets import is already running. Wait for it to finish."));
    EXPECT_TRUE(sheet->findChild<SheetInlineHint*>(QStringLiteral("google-sheets-import-error"))->isVisible());

    // The first import goes on to its own end; the second made nothing.
    ASSERT_TRUE(waitUntil([&] { return firstEnded; }, 30000));
    EXPECT_TRUE(libraryNames().isEmpty());

    // With nothing running, a link without a sheet identifier is refused by the store's client.
    typeLink(QStringLiteral("https://docs.google.com/spreadsheets/d/"));
    click(sheet->importButton());
    ASSERT_TRUE(waitUntil([&] { return !sheet->isImporting(); }));
    EXPECT_EQ(
        sheet->errorMessage().value_or(QString()), QStringLiteral("This does not look like a Google Sheets link."));
    qunsetenv(GoogleSheetsImportClient::baseURLVariable);
}

TEST_F(StartScreenSheetsTest, HelpVideoSettingOpensOnlyWebPages)
{
    QSettings settings(folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    const auto url = [&](const QString& value) {
        settings.setValue(QLatin1String(GoogleSheetsImportSheet::helpVideoURLKey), value);
        return GoogleSheetsImportSheet::helpVideoURL(settings);
    };
    EXPECT_EQ(url(QStringLiteral("https://example.com/share-video")),
        QUrl(QStringLiteral("https://example.com/share-video")));
    EXPECT_FALSE(url(QStringLiteral("file:///etc/passwd")).has_value());
    EXPECT_FALSE(url(QStringLiteral("javascript:alert(1)")).has_value());
    EXPECT_FALSE(url(QString()).has_value());

    QList<QUrl> opened;
    GoogleSheetsImportSheet sheet([](const QString&, EmptyStateActions::Completion) {},
        QUrl(QStringLiteral("https://example.com/share-video")), [&](const QUrl& page) { opened.append(page); });
    click(sheet.findChild<QWidget*>(QStringLiteral("google-sheets-import-help-video")));
    EXPECT_EQ(opened, QList<QUrl>({ QUrl(QStringLiteral("https://example.com/share-video")) }));
    GoogleSheetsImportSheet withoutVideo([](const QString&, EmptyStateActions::Completion) {}, std::nullopt);
    EXPECT_EQ(withoutVideo.findChild<QWidget*>(QStringLiteral("google-sheets-import-help-video")), nullptr);
}

TEST_F(StartScreenSheetsTest, DroppedSpreadsheetBecomesAProjectAndOtherDropsAreIgnoredOrRefused)
{
    signedOutAndLoaded();
    addProjects({ QStringLiteral("Budget") });
    showView();
    const QUrl notes = QUrl::fromLocalFile(writeCSV(QStringLiteral("notes.txt")));
    EXPECT_TRUE(dropFiles({ QUrl(QStringLiteral("https://example.com/a.csv")), notes }));
    runEventLoop(20);
    EXPECT_TRUE(drops.isEmpty()) << "accepted, then ignored: the first file is not a spreadsheet";
    EXPECT_FALSE(view->isDropTargeted());

    const QUrl people = QUrl::fromLocalFile(writeCSV(QStringLiteral("People.CSV")));
    EXPECT_TRUE(dropFiles({ people, notes }));
    EXPECT_TRUE(drops.isEmpty()) << "delivered on a later turn";
    ASSERT_TRUE(waitUntil([&] { return !drops.isEmpty(); }));
    EXPECT_EQ(drops, QList<QUrl>({ people }));
    ASSERT_TRUE(waitUntil([&] { return store->activeProjectID().has_value() && creationEnded(); }, 30000));
    EXPECT_EQ(libraryNames().size(), 2);

    store->projectLibrary().setProjectImportProgress(
        ProjectImportProgress { QStringLiteral("Importing file"), QStringLiteral("Importing Big.xlsx"),
            QStringLiteral("Reading the spreadsheet and preparing a project."), std::nullopt });
    EXPECT_FALSE(dropFiles({ people }));
    runEventLoop(20);
    EXPECT_EQ(drops.size(), 1) << "refused while an import runs";
    store->projectLibrary().setProjectImportProgress(std::nullopt);
}

TEST_F(StartScreenSheetsTest, DropOutlineFadesInWhileAFileIsOverTheScreenAndFadesOutWhenItLeaves)
{
    signedOutAndLoaded();
    showView();
    QWidget* outline = find(QStringLiteral("start-screen-drop-outline"));
    ASSERT_NE(outline, nullptr);
    EXPECT_FALSE(outline->isVisible());
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(writeCSV(QStringLiteral("People.csv"))) });
    QDragEnterEvent enter(view->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(view.get())->event(&enter);
    EXPECT_TRUE(view->isDropTargeted());
    EXPECT_TRUE(outline->isVisible());
    QDragLeaveEvent leave;
    static_cast<QObject*>(view.get())->event(&leave);
    EXPECT_FALSE(view->isDropTargeted());
    EXPECT_TRUE(outline->isVisible()) << "it leaves through its fade";
    EXPECT_TRUE(waitUntil([&] { return !outline->isVisible(); }));
}

TEST_F(StartScreenSheetsTest, TheDropHintTurnsToTheAccentWhileAFileIsOverTheScreenAndBack)
{
    signedOutAndLoaded();
    addProjects({ QStringLiteral("Budget") });
    showView();
    QWidget* hint = find(QStringLiteral("start-screen-drop-hint-populated"));
    ASSERT_NE(hint, nullptr);
    auto* text = hint->findChild<SheetLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->color(), DesignTokens::textTertiary);
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(writeCSV(QStringLiteral("People.csv"))) });
    QDragEnterEvent enter(view->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(view.get())->event(&enter);
    EXPECT_NE(text->color(), DesignTokens::blue) << "it turns over the quick animation";
    EXPECT_TRUE(waitUntil([&] { return text->color() == DesignTokens::blue; }));
    QDragLeaveEvent leave;
    static_cast<QObject*>(view.get())->event(&leave);
    EXPECT_TRUE(waitUntil([&] { return text->color() == DesignTokens::textTertiary; }));
}

TEST_F(StartScreenSheetsTest, ImportProgressOverlayFollowsTheStoreAndShowsTitleAndMessageOnly)
{
    signedOutAndLoaded();
    showView();
    EXPECT_EQ(find(QStringLiteral("start-screen-import-progress-overlay")), nullptr);
    store->projectLibrary().setProjectImportProgress(
        ProjectImportProgress { QStringLiteral("Importing file"), QStringLiteral("Importing People.csv"),
            QStringLiteral("Reading the spreadsheet and preparing a project."), std::nullopt });
    auto* overlay = find<StartScreenImportProgressOverlay>(QStringLiteral("start-screen-import-progress-overlay"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), view->rect());
    QStringList texts;
    for (QLabel* label : overlay->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_EQ(texts, QStringList({ "Importing file", "Importing People.csv" }));
    EXPECT_EQ(overlay->content()->accessibleName(), QStringLiteral("Importing file, Importing People.csv"));
    // The regular-size indicator, 2 below the top of the texts.
    auto* spinner = overlay->content()->findChild<SheetProgressSpinner*>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->size(), QSize(32, 32));
    EXPECT_EQ(spinner->y(), overlay->content()->titleLabel()->y() + 2);

    store->projectLibrary().setProjectImportProgress(ProjectImportProgress { QStringLiteral("Creating project"),
        QStringLiteral("Importing People.csv"), QStringLiteral("Creating a project from this file."), std::nullopt });
    EXPECT_EQ(overlay->content()->titleLabel()->text(), QStringLiteral("Creating project"));
    store->projectLibrary().setProjectImportProgress(std::nullopt);
    EXPECT_EQ(find(QStringLiteral("start-screen-import-progress-overlay")), nullptr);
}

TEST_F(StartScreenSheetsTest, AFileImportShowsRecordsOnABarAndItsCancelLeavesNoProject)
{
    signedOutAndLoaded();
    showView();
    const auto writeOrders = [&](const QString& name) { return writeOrdersFile(folder.filePath(name), 12000); };
    const auto overlay = [&] {
        return find<StartScreenImportProgressOverlay>(QStringLiteral("start-screen-import-progress-overlay"));
    };

    // What the panel shows at each step of a whole import.
    QStringList counts;
    QList<double> shares;
    const QMetaObject::Connection watch
        = QObject::connect(&store->projectLibrary(), &ProjectLibraryModel::projectImportProgressChanged, [&] {
              if (!overlay() || !overlay()->content()->bar())
                  return;
              counts.append(overlay()->content()->countsLabel()->text());
              shares.append(overlay()->content()->bar()->share());
          });
    store->creation().importFileAsNewProject(writeOrders(QStringLiteral("Orders.csv")));
    ASSERT_NE(overlay(), nullptr);
    EXPECT_TRUE(overlay()->cancelButton()->isVisible());
    EXPECT_TRUE(overlay()->cancelButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return store->activeProjectID().has_value() && creationEnded(); }, 60000));
    QObject::disconnect(watch);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_TRUE(counts.contains(QStringLiteral("12,000 records read")));
    EXPECT_TRUE(counts.contains(QStringLiteral("12,000 of 12,000 records written")));
    // The words keep to the bar: all records read as written only once the bar is full.
    for (qsizetype step = 0; step < counts.size(); ++step) {
        if (counts.at(step) == QStringLiteral("12,000 of 12,000 records written")) {
            EXPECT_EQ(shares.at(step), 1.0) << "at step " << step;
        }
    }
    EXPECT_TRUE(std::any_of(shares.cbegin(), shares.cend(), [](double share) { return share > 0 && share < 1; }))
        << "the bar moves between its ends";
    EXPECT_TRUE(shares.contains(1.0));
    EXPECT_EQ(repository->listProjects().size(), 1);

    // Another file, cancelled through the panel's own button.
    store->creation().importFileAsNewProject(writeOrders(QStringLiteral("Leads.csv")));
    ASSERT_NE(overlay(), nullptr);
    click(overlay()->cancelButton());
    ASSERT_NE(overlay(), nullptr) << "the panel stays until the work has stopped";
    EXPECT_EQ(overlay()->content()->titleLabel()->text(), QStringLiteral("Cancelling import"));
    EXPECT_FALSE(overlay()->cancelButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return creationEnded(); }, 60000));
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(store->statusText(), QStringLiteral("Cancelled import"));
    ASSERT_EQ(repository->listProjects().size(), 1);
    EXPECT_EQ(repository->listProjects().constFirst().name, QStringLiteral("Orders"));
    EXPECT_EQ(QDir(repository->projectsDirectory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { UuidText::format(repository->listProjects().constFirst().id) });
}

} // namespace
} // namespace zavovoz::testing
