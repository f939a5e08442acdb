/*
 * Drives the tables sidebar as a real widget over a store, a navigation coordinator and a project
 * in a temporary library. Each fixture test calls open() first, which creates the project, waits
 * for it to load, connects the coordinator and shows the sidebar in a window. The tests then
 * click, type or drag, and compare three things that can differ: the workbook's tables, the order
 * the sidebar shows, and the coordinator's selection. Screenshots are written just when an
 * environment variable names a folder for them.
 */
#include "Store/Links/StoreLinkFields.h"
#include "Workspace/StatusBarView.h"
#include "Workspace/TableSidebarOrderStorage.h"
#include "Workspace/TableSidebarRow.h"
#include "Workspace/TablesSidebarView.h"
#include "Workspace/ZavovozNavigationCoordinator.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetPopoverOptionRow.h"
#include "DesignSystem/Rows/SheetSidebarButtonRow.h"
#include "Model/Cell.h"
#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/CloudIdentityModel.h"
#include "TestSupport/TemporaryFolder.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace zavovoz {
namespace {

// Builds a table whose row 1 holds "Name". With header set to false that same row counts as an
// ordinary record.
SpreadsheetSheet table(const QString& name, QList<std::pair<CellAddress, QString>> cells = {}, bool header = true)
{
    SpreadsheetSheet::CellMap map;
    map.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
    for (const auto& [address, text] : cells)
        map.insert(address, Cell::fromRawValue(text));
    const SheetView view = SheetView::makeDefault();
    return SpreadsheetSheet(QUuid::createUuid(), name, map, 32, 2, {}, {}, {}, {}, {}, header, { view }, view.id);
}

TEST(TablesSidebarTextTest, TitlesFallBackToTheirPositionAndCountsSkipTheHeaderAndBlanks)
{
    // "Sheet 1" is treated like a missing name. The first such table becomes plain "Table", later
    // ones take their position, so the fourth is "Table 4", and real names lose their outer
    // spaces.
    const QList<SpreadsheetSheet> tables { table(QStringLiteral("Sheet 1")), table(QStringLiteral("  Plans  ")),
        table(QStringLiteral("   ")), table(QStringLiteral("Sheet 1")) };
    const QStringList expected { QStringLiteral("Table"), QStringLiteral("Plans"), QStringLiteral("Table 3"),
        QStringLiteral("Table 4") };
    for (qsizetype index = 0; index < tables.size(); ++index)
        EXPECT_EQ(TablesSidebarView::sidebarTitle(tables.at(index), tables), expected.at(index));
    // This table is not in the list and so has no position to number it by.
    EXPECT_EQ(TablesSidebarView::sidebarTitle(table(QString()), tables), QStringLiteral("Table"));

    const SpreadsheetSheet onlyHeader = table(QStringLiteral("A"));
    // A table without records has no count at all rather than a count of 0.
    EXPECT_EQ(TablesSidebarView::recordCount(onlyHeader), std::nullopt);
    // Row 2 counts once despite its two filled cells, row 5 counts once, and the empty text in row
    // 7 does not count, which makes 2.
    const SpreadsheetSheet filled = table(QStringLiteral("B"),
        { { CellAddress(2, 1), QStringLiteral("x") }, { CellAddress(2, 2), QStringLiteral("y") },
            { CellAddress(5, 1), QStringLiteral("z") }, { CellAddress(7, 1), QString() } });
    EXPECT_EQ(TablesSidebarView::recordCount(filled), 2);
    // Without a header row the first row is a record.
    EXPECT_EQ(TablesSidebarView::recordCount(table(QStringLiteral("C"), {}, false)), 1);
}

// Holds everything a sidebar needs; the sidebar itself exists once a test has called open().
class TablesSidebarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sidebar stores its order in the default QSettings, so their location is moved into
        // the temporary folder. This affects only QSettings objects created afterwards and must
        // therefore come first.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.filePath(QStringLiteral("settings")));
        // Qt ignores setPath for the native format on Windows and macOS, so an order left by an
        // earlier test is removed by hand.
        QSettings().remove(QLatin1String(TableSidebarOrderStorage::settingsKey));
        repository = std::make_unique<ProjectRepository>(
            ProjectRepository::Location::libraryFile, folder.filePath(QStringLiteral("Library/library.db")));
        store = std::make_unique<SpreadsheetStore>(*repository, false, identity);
    }

    void TearDown() override
    {
        // Deleting the window also deletes its child sidebar, which was built on the store and so
        // has to go before it.
        window.reset();
        store.reset();
    }

    // Creates a project with one table per name, each holding a header and one record, and shows
    // it in a sidebar.
    void open(const QStringList& names)
    {
        QList<SpreadsheetSheet> sheets;
        for (const QString& name : names)
            sheets.append(table(name, { { CellAddress(2, 1), QStringLiteral("first") } }));
        projectID = repository->createProject(Workbook(1, QStringLiteral("Sidebar project"), sheets, 0, {}, {}));
        store->openProject(projectID, QStringLiteral("Opened"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The record counts come from cell data, so the wait also requires the active
                // table's records to be loaded.
                return store->activeProjectID() == projectID && !store->isFullWorkbookLoading()
                    && store->workbook().activeSheet().recordsLoaded();
            },
            30000));
        // The coordinator must know the store and its current selection before the sidebar is
        // built on both.
        navigation.setStore(store.get());
        navigation.syncWithStore(*store);
        window = std::make_unique<QWidget>();
        window->resize(400, 600);
        // The window owns the sidebar as its Qt parent; the member is a plain pointer for access.
        sidebar = new TablesSidebarView(*store, navigation, window.get());
        sidebar->setGeometry(0, 0, TablesSidebarView::width, 600);
        window->show();
        // A widget gets keyboard focus only in the active window, and the rename tests wait for
        // that focus.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
    }

    // Finds the first table with exactly this name, or gives a null identifier. After a rename or
    // a deletion the old name no longer works, so tests that need the identifier later fetch it
    // beforehand.
    QUuid idOf(const QString& name) const
    {
        for (const SpreadsheetSheet& sheet : store->workbook().sheets()) {
            if (sheet.name() == name)
                return sheet.id();
        }
        return {};
    }

    // Reads the order from the sidebar's own rows. tableNames() reads the workbook instead, and
    // the drag test depends on the two being separate.
    QStringList shownOrder() const
    {
        QStringList names;
        for (const QUuid& id : sidebar->tableOrder())
            names.append(sidebar->row(id)->title());
        return names;
    }

    QStringList tableNames() const
    {
        QStringList names;
        for (const SpreadsheetSheet& sheet : store->workbook().sheets())
            names.append(sheet.name());
        return names;
    }

    // Presses a row, moves the pointer to `y` in the list's coordinates in small steps and
    // releases it there.
    void drag(const QString& name, qreal y)
    {
        TableSidebarRow* row = sidebar->row(idOf(name));
        QWidget* button = row->button();
        const QPoint start(20, TableSidebarRow::height / 2);
        QTest::mousePress(button, Qt::LeftButton, {}, start);
        // Mouse events sent to the button need its own coordinates, so the list position is
        // converted. mapFrom requires the list to be a parent of the button.
        const QPoint end = button->mapFrom(sidebar->listView(), QPoint(20, qRound(y)));
        for (int step = 1; step <= 6; ++step) {
            // The sixth step lands exactly on end, so the release happens where the last move was.
            const QPoint at = start + (end - start) * step / 6;
            // Qt describes a move with a button held as no button causing the event and the left
            // one in the pressed state.
            QMouseEvent move(QEvent::MouseMove, at, button->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(button, &move);
        }
        QTest::mouseRelease(button, Qt::LeftButton, {}, end);
        QCoreApplication::processEvents();
    }

    // Repeats the key format for a library project, with the identifier in upper case. A different
    // spelling would look up another scope and find no order.
    std::optional<QString> scope() const
    {
        return QStringLiteral("project:") + projectID.toString(QUuid::WithoutBraces).toUpper();
    }

    testing::TemporaryFolder folder;
    CloudIdentityModel identity;
    std::unique_ptr<ProjectRepository> repository;
    std::unique_ptr<SpreadsheetStore> store;
    ZavovozNavigationCoordinator navigation;
    std::unique_ptr<QWidget> window;
    // Null until open() runs, and owned by window. A test that deletes it itself must replace or
    // clear the pointer.
    TablesSidebarView* sidebar = nullptr;
    QUuid projectID;
};

TEST_F(TablesSidebarTest, ClickSelectsThroughTheCoordinatorAndCountsFollowTheData)
{
    open({ QStringLiteral("Tasks"), QStringLiteral("People") });
    EXPECT_EQ(shownOrder(), (QStringList { QStringLiteral("Tasks"), QStringLiteral("People") }));
    // The header is skipped, so the single "first" cell in row 2 gives 1.
    EXPECT_EQ(sidebar->tableRecordCounts().value(idOf(QStringLiteral("Tasks"))), 1);

    QTest::mouseClick(sidebar->row(idOf(QStringLiteral("People")))->button(), Qt::LeftButton);
    // One click has to reach the store, the coordinator and the highlight of both rows; each is
    // checked separately because they are kept in different objects.
    EXPECT_EQ(store->workbook().activeSheet().name(), QStringLiteral("People"));
    EXPECT_EQ(navigation.tablesSelection().tableID, idOf(QStringLiteral("People")));
    EXPECT_TRUE(sidebar->row(idOf(QStringLiteral("People")))->button()->isSelected());
    EXPECT_FALSE(sidebar->row(idOf(QStringLiteral("Tasks")))->button()->isSelected());
}

TEST_F(TablesSidebarTest, RenamingInPlaceCommitsOnceAndEscapeOrABlankNameKeepsTheName)
{
    open({ QStringLiteral("Tasks"), QStringLiteral("People") });
    TableSidebarRow* row = sidebar->row(idOf(QStringLiteral("Tasks")));
    QTest::mouseDClick(row->button(), Qt::LeftButton);
    // The field may take focus some turns after the double click, so the test waits up to two
    // seconds instead of checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->renameField()->hasFocus(); }, 2000));
    QCoreApplication::processEvents();
    // The whole old name must be selected, since the typed text is meant to replace it and not be
    // added to it.
    EXPECT_EQ(row->renameField()->selectedText(), QStringLiteral("Tasks"));
    QTest::keyClicks(row->renameField(), QStringLiteral("Backlog"));
    QTest::keyClick(row->renameField(), Qt::Key_Return);
    EXPECT_EQ(tableNames().first(), QStringLiteral("Backlog"));
    EXPECT_EQ(sidebar->editingTableID(), std::nullopt);

    // Escape leaves the name; a blank draft closes the field and changes nothing.
    const QUuid id = idOf(QStringLiteral("Backlog"));
    sidebar->beginRename(id);
    TableSidebarRow* renamed = sidebar->row(id);
    // Typing before the selection is in place would mix the new letters with the old name.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return renamed->renameField()->selectedText() == QStringLiteral("Backlog"); }, 2000));
    QTest::keyClicks(renamed->renameField(), QStringLiteral("Other"));
    QTest::keyClick(renamed->renameField(), Qt::Key_Escape);
    EXPECT_EQ(tableNames().first(), QStringLiteral("Backlog"));
    sidebar->beginRename(id);
    renamed->renameField()->setText(QStringLiteral("   "));
    // Calls the commit directly with three spaces: the field has to close although the name is
    // refused.
    sidebar->commitRename(renamed->renameField()->text(), id);
    EXPECT_EQ(tableNames().first(), QStringLiteral("Backlog"));
    EXPECT_EQ(sidebar->editingTableID(), std::nullopt);
}

TEST_F(TablesSidebarTest, ClickingElsewhereCommitsTheDraft)
{
    open({ QStringLiteral("Tasks"), QStringLiteral("People") });
    // A second field beside the sidebar gives the focus somewhere to go. It belongs to window,
    // which deletes it.
    auto* other = new QLineEdit(window.get());
    other->setGeometry(250, 10, 100, 24);
    other->show();
    const QUuid id = idOf(QStringLiteral("People"));
    sidebar->beginRename(id);
    TableSidebarRow* row = sidebar->row(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->renameField()->selectedText() == QStringLiteral("People"); }, 2000));
    QTest::keyClicks(row->renameField(), QStringLiteral("Contacts"));
    // Return is not pressed here; losing the focus is the one thing that can save the draft.
    other->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(tableNames().last(), QStringLiteral("Contacts"));
}

TEST_F(TablesSidebarTest, DeletingAsksFirstAndCancelKeepsTheTable)
{
    open({ QStringLiteral("Tasks"), QStringLiteral("People") });
    // Fetched now because the name cannot be looked up once the table is deleted.
    const QUuid people = idOf(QStringLiteral("People"));
    // Made without a parent, so the unique_ptr is what deletes the menu.
    std::unique_ptr<QMenu> menu(sidebar->row(people)->makeContextMenu(nullptr));
    // Must be fatal: the lines below read entries 0 and 1 directly.
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Rename table"));
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("Delete table"));
    // Each entry shows its symbol: a pencil, a trash can.
    EXPECT_FALSE(menu->actions().at(0)->icon().isNull());
    EXPECT_FALSE(menu->actions().at(1)->icon().isNull());
    // Triggers the entry without opening the menu on screen, which would wait for input.
    menu->actions().at(1)->trigger();
    // The entry acts on the next turn, once the menu has let go of the click.
    QCoreApplication::processEvents();

    QMessageBox* box = sidebar->deleteConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Delete table?"));
    box->findChild<QPushButton*>(QStringLiteral("delete-table-cancel"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(tableNames().size(), 2);

    // Goes straight to the question, skipping the menu covered above, and this time confirms it.
    sidebar->requestDelete(people);
    sidebar->deleteConfirmation()->findChild<QPushButton*>(QStringLiteral("delete-table-confirm"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(tableNames(), QStringList { QStringLiteral("Tasks") });
    // The selection has to end on a table that still exists, here the last one left.
    EXPECT_EQ(navigation.tablesSelection().tableID, idOf(QStringLiteral("Tasks")));
    // Asking for the row of a deleted table gives null, so callers can test for it.
    EXPECT_EQ(sidebar->row(people), nullptr);
}

TEST_F(TablesSidebarTest, TheNewTableOptionsAreAsWideAsTheirEntries)
{
    open({ QStringLiteral("Tasks") });
    QTest::mouseClick(sidebar->newTableRow(), Qt::LeftButton);
    NewTableOptionsPopover* options = sidebar->newTableOptions();
    ASSERT_TRUE(options->isVisible());
    // NewTableOptionsPopover::width is a constant that hides the method of the same name, so the
    // widget's actual width has to be asked for through QWidget.
    EXPECT_GE(options->QWidget::width(), NewTableOptionsPopover::width);
    for (SheetPopoverOptionRow* entry : { options->startFromScratchRow(), options->importRow() }) {
        SCOPED_TRACE(entry->accessibleName().toStdString());
        // The whole title shows: the entry has the width it asks for.
        EXPECT_GE(entry->width(), entry->sizeHint().width());
    }
    // With ZAVOVOZ_SCREENSHOT_DIR set, the popover in both appearances is saved there.
    if (const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR"); !shots.isEmpty()) {
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            // The appearance belongs to one shared instance, so it is set back to light after the
            // loop to keep later tests unaffected.
            Appearance::instance().setMode(mode);
            // Lets the widgets react to the new appearance before they are drawn.
            QCoreApplication::processEvents();
            options->grab().save(
                QDir(shots).filePath(QStringLiteral("new-table-options-%1.png").arg(Appearance::rawValue(mode))));
        }
        Appearance::instance().setMode(AppearanceMode::light);
    }
    options->hide();
}

TEST_F(TablesSidebarTest, ANewTableFromScratchIsSelectedAndOpensItsRenameField)
{
    open({ QStringLiteral("Tasks") });
    QTest::mouseClick(sidebar->newTableRow(), Qt::LeftButton);
    ASSERT_TRUE(sidebar->newTableOptions()->isVisible());
    QTest::mouseClick(sidebar->newTableOptions()->startFromScratchRow(), Qt::LeftButton);
    // Choosing an entry must close the popover by itself.
    EXPECT_FALSE(sidebar->newTableOptions()->isVisible());
    EXPECT_EQ(tableNames(), (QStringList { QStringLiteral("Tasks"), QStringLiteral("Table") }));
    const QUuid created = idOf(QStringLiteral("Table"));
    EXPECT_EQ(navigation.tablesSelection().tableID, created);
    // The rename field opens on a later turn of the event loop, while the table and its selection
    // are already there right after the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->editingTableID() == created; }, 2000));
    TableSidebarRow* row = sidebar->row(created);
    // The default name is selected, so the user can type the real one over it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->renameField()->selectedText() == QStringLiteral("Table"); }, 2000));
}

TEST_F(TablesSidebarTest, DraggingARowReordersTheListAndStoresTheOrderForTheProject)
{
    open({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
    // The pointer ends past the middle of B but above that of C, so A moves down by one place.
    drag(QStringLiteral("A"), 50);
    EXPECT_EQ(shownOrder(), (QStringList { QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C") }));
    // The release must clear both the floating preview and the drag state, or the next drag would
    // start from old values.
    EXPECT_FALSE(sidebar->dragPreview().isActive());
    EXPECT_EQ(sidebar->tableDragState(), std::nullopt);
    // Only the sidebar's order changed, never the project's.
    EXPECT_EQ(tableNames(), (QStringList { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }));
    // Made with the default constructor, so it reads the same place the sidebar writes to.
    const QSettings settings;
    // The tables are passed in project order A, B, C; getting B, A, C back proves that the order
    // came from the settings.
    EXPECT_EQ(TableSidebarOrderStorage::orderedTableIDs(*scope(),
                  { idOf(QStringLiteral("A")), idOf(QStringLiteral("B")), idOf(QStringLiteral("C")) }, settings),
        (QList<QUuid> { idOf(QStringLiteral("B")), idOf(QStringLiteral("A")), idOf(QStringLiteral("C")) }));

    // A sidebar made anew shows the stored order.
    delete sidebar;
    sidebar = new TablesSidebarView(*store, navigation, window.get());
    EXPECT_EQ(shownOrder(), (QStringList { QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C") }));
}

TEST_F(TablesSidebarTest, ADragThatEndsWhereItStartedOrAloneStoresNothing)
{
    open({ QStringLiteral("A"), QStringLiteral("B") });
    // Height 10 is still within A's own row, so the target equals the starting position.
    drag(QStringLiteral("A"), 10);
    // The key itself must be missing: an unchanged order is not written at all, rather than
    // written again.
    EXPECT_FALSE(QSettings().contains(QLatin1String(TableSidebarOrderStorage::settingsKey)));

    // A row whose rename field is open does not drag.
    sidebar->beginRename(idOf(QStringLiteral("B")));
    // Calls the drag handler directly, because the open rename field takes the place of the button
    // a mouse would press.
    sidebar->handleDragChanged(idOf(QStringLiteral("B")), 5);
    EXPECT_EQ(sidebar->tableDragState(), std::nullopt);
    // Closes the field before its table is deleted in the next step.
    sidebar->cancelRename(idOf(QStringLiteral("B")));

    // Removes the second table, B. A is then alone, and a single row has nowhere to be dragged.
    store->links().fields().deleteTable(1);
    sidebar->handleDragChanged(idOf(QStringLiteral("A")), 40);
    EXPECT_FALSE(sidebar->dragPreview().isActive());
}

// With ZAVOVOZ_SCREENSHOT_DIR set, each grab is saved there to be looked at.
TEST_F(TablesSidebarTest, TheSidebarAndStatusBarDrawInBothAppearancesAndSizes)
{
    open({ QStringLiteral("Tasks"), QStringLiteral("People"), QStringLiteral("A table with a name far too long") });
    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    // Each round below builds its own sidebar on the same store, so the one from open() is removed
    // first.
    delete sidebar;
    sidebar = nullptr;
    // Two sizes in two appearances make four rounds.
    for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            // Lives on the stack, so the window and all its children are gone before the next
            // round begins.
            QWidget frame;
            auto* row = new QHBoxLayout(&frame);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            auto* side = new TablesSidebarView(*store, navigation, &frame);
            auto* main = new QWidget(&frame);
            auto* column = new QVBoxLayout(main);
            column->setContentsMargins(0, 0, 0, 0);
            // The stretch takes the free height and pushes the status bar to the bottom edge.
            column->addStretch(1);
            auto* bar = new StatusBarView(*store, main);
            column->addWidget(bar);
            row->addWidget(side);
            // The stretch factor gives this side the width that the sidebar leaves over.
            row->addWidget(main, 1);
            frame.resize(size);
            frame.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
            // An open rename field is included so that the pictures show it too; the turns of the
            // event loop let it appear before the grab.
            side->beginRename(idOf(QStringLiteral("People")));
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            const QImage image = frame.grab().toImage();
            if (!shots.isEmpty())
                image.save(QDir(shots).filePath(QStringLiteral("sidebar-%1x%2-%3.png")
                                                    .arg(size.width())
                                                    .arg(size.height())
                                                    .arg(Appearance::rawValue(mode))));
            // The sidebar's own colour shows below its last row.
            EXPECT_EQ(image.pixelColor(4, size.height() - 60), DesignTokens::sidebarBackground.resolved());
            EXPECT_EQ(bar->content().statusMessage, QStringLiteral("Local file \u00B7 Saved"));
        }
    }
    // Restores the shared appearance for whichever test runs next.
    Appearance::instance().setMode(AppearanceMode::light);
}

} // namespace
} // namespace zavovoz
