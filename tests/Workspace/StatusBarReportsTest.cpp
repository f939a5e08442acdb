// What the project window's status bar says about the person's edits, on the real window, grid
// and store: a refusal shows right after the key that caused it, every time, until the next key
// or click; an automation's outcome shows after the edit that ran it, on every road that sets a
// report (typing, paste, clear, the record form, the card editor, adding a record), a
// refused bulk edit's outcome replaces the paste's report, and a save that came through after one
// refused while another program held the file ends the refusal's report; then the save state
// again; opening keeps its own message.
#include "TestSupport/PaintedTexts.h"
#include "WorkspaceFixture.h"

#include "AppServices/Updates/UpdateController.h"
#include "DesignSystem/Appearance.h"
#include "Grid/SpreadsheetGridView.h"
#include "Model/Automation/Automation.h"
#include "Model/Cell.h"
#include "Model/SheetView.h"
#include "Persistence/Connections/ProjectConnectionActor.h"
#include "Persistence/HeldByAnotherProgram.h"
#include "Persistence/Repository/ProjectConnectionRegistry.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteRow.h"
#include "StartScreen/OnboardingCompletion.h"
#include "Store/Context/DiskFullText.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Services/Clipboard.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"
#include "Workspace/Kanban/KanbanRecordSheet.h"
#include "Workspace/MainWindowView.h"
#include "Workspace/RecordEditor/RecordEditorMode.h"
#include "Workspace/StatusBarView.h"
#include "Workspace/WorkspaceSplitView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

namespace zavovoz::testing {
namespace {

const QString saved = QStringLiteral("Local file \u00B7 Saved");
const QString refusal = QStringLiteral("Number fields only accept numbers");

class StatusBarReportsTest : public WorkspaceFixture {
protected:
    enum Field { name = 1, amount, stage };
    static constexpr qint64 bulkRecords = 3000;

    void TearDown() override
    {
        view.reset();
        WorkspaceFixture::TearDown();
    }

    // Tasks (Name, Amount as a number, Stage) with Ada and Bob (with amounts, and Cy); an
    // automation writes "renamed" into the Stage of a task whose Name changes, and another one
    // "new" into the Stage of a task created.
    QUuid createTasks(bool withAmounts = false)
    {
        SpreadsheetSheet::CellMap cells;
        cells.insert(CellAddress(1, name), Cell::fromRawValue(QStringLiteral("Name")));
        cells.insert(CellAddress(1, amount), Cell::fromRawValue(QStringLiteral("Amount")));
        cells.insert(CellAddress(1, stage), Cell::fromRawValue(QStringLiteral("Stage")));
        cells.insert(CellAddress(2, name), Cell::fromRawValue(QStringLiteral("Ada")));
        cells.insert(CellAddress(3, name), Cell::fromRawValue(QStringLiteral("Bob")));
        if (withAmounts) {
            // A neighbour with data on every record, for a fill down the names.
            cells.insert(CellAddress(2, amount), Cell::fromRawValue(QStringLiteral("1")));
            cells.insert(CellAddress(3, amount), Cell::fromRawValue(QStringLiteral("2")));
            cells.insert(CellAddress(4, name), Cell::fromRawValue(QStringLiteral("Cy")));
            cells.insert(CellAddress(4, amount), Cell::fromRawValue(QStringLiteral("3")));
            // Records enough for a paste over them to go to the file in the background.
            for (qint64 row = 5; row <= bulkRecords + 1; ++row)
                cells.insert(CellAddress(row, name), Cell::fromRawValue(QStringLiteral("Task %1").arg(row)));
        }
        const SheetView all = SheetView::makeDefault();
        SpreadsheetSheet tasks(QUuid::createUuid(), QStringLiteral("Tasks"), cells, withAmounts ? bulkRecords + 1 : 3,
            3, {}, { { amount, SheetColumnType::number } }, {}, {}, {}, true, { all }, all.id);
        tasks.ensureStableIdentifiers();

        AutomationAction step = AutomationAction::make();
        step.kind = AutomationActionKind::updateField;
        step.isSelected = true;
        step.targetFieldID = tasks.fieldID(stage);
        step.valueTemplate = QStringLiteral("renamed");
        Automation automation;
        automation.id = QUuid::createUuid();
        automation.name = QStringLiteral("Mark renames");
        automation.isEnabled = true;
        automation.trigger.kind = AutomationTriggerKind::recordUpdated;
        automation.trigger.tableID = tasks.id();
        automation.trigger.isSelected = true;
        automation.trigger.watchedFieldIDs = QList<QUuid> { *tasks.fieldID(name) };
        automation.actions = { step };
        automation.action = step;

        AutomationAction created = step;
        created.id = QUuid::createUuid();
        created.valueTemplate = QStringLiteral("new");
        Automation creation = automation;
        creation.id = QUuid::createUuid();
        creation.name = QStringLiteral("Mark new tasks");
        creation.trigger.kind = AutomationTriggerKind::recordCreated;
        creation.trigger.watchedFieldIDs.reset();
        creation.actions = { created };
        creation.action = created;
        return repository->createProject(
            Workbook(1, QStringLiteral("Tasks"), { tasks }, 0, { automation, creation }, {}));
    }

    void showWindow()
    {
        identity.setHasLoadedInitialCloudData(true);
        QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        setHasCompletedOnboarding(settings, true);
        view = std::make_unique<MainWindowView>(
            *store, updates, nullptr, folder.filePath(QStringLiteral("settings.ini")));
        view->resize(1180, 760);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QApplication::setActiveWindow(view.get());
        grid = view->findChild<SpreadsheetGridView*>();
        ASSERT_NE(grid, nullptr);
        grid->setFocus();
        // The window's first rows drawn, as the person sees them before acting.
        ASSERT_TRUE(waitFor([&] { return message() == saved; }));
    }

    // The status message as the bar paints it now.
    QString message() const
    {
        auto* line = view->findChild<StatusBarView*>()->findChild<QLabel*>(QStringLiteral("status-bar-message"));
        QString painted;
        for (const PaintedText& text : PaintedTexts::of(*line))
            painted += text.text;
        return painted;
    }

    // A click on a record's cell (its display row) of the shown grid.
    void clickCell(qint64 displayRow, qint64 column) const
    {
        const GridRenderSnapshot& snapshot = grid->renderSnapshot();
        const QPointF centre(snapshot.columnStarts.at(column - 1) + snapshot.columnWidths.at(column - 1) / 2,
            grid->layout().columnHeaderHeight + (double(displayRow) - 0.5) * grid->layout().rowHeight);
        const QPoint point = grid->viewportPoint(centre).toPoint();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, point);
    }

    // A key as the person types it, into whatever has the keyboard.
    static void type(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key(key), modifiers);
    }
    static void type(const QString& text)
    {
        for (const QChar character : text) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            QTest::keyClick(focused, character.toLatin1());
        }
    }

    QString storedText(qint64 row, qint64 column) const
    {
        return store->workbook().activeSheet().rawValue(row, column);
    }

    // What the project's file holds in a cell, read with a connection of the test's own.
    QString fileText(qint64 row, qint64 column) const
    {
        const SpreadsheetSheet& table = store->workbook().activeSheet();
        SqliteConnection file = SqliteConnection::open(repository->projectLocation(*store->activeProjectID()).dbPath);
        QString text;
        file.queryFirst(QStringLiteral("SELECT raw_value FROM cells WHERE record_id = ?1 AND field_id = ?2 AND "
                                       "deleted_at IS NULL"),
            { SqlValue(UuidText::format(*table.recordID(row))), SqlValue(UuidText::format(*table.fieldID(column))) },
            [&](const SqliteRow& row) { text = row.text(0); });
        return text;
    }

    // Saves the project, as Ctrl+S does, and waits until it is written.
    void save() const
    {
        bool done = false;
        store->saveProject([&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done && !store->isDirty(); }));
    }

    // The project's file may hold no more pages than it has now (`full`, as a full disk
    // answers), or as many as SQLite allows.
    void setDiskFull(bool full) const
    {
        const QString path = repository->projectLocation(*store->activeProjectID()).dbPath;
        ProjectConnectionRegistry::actor(path, *repository)->run([full](ProjectConnectionActor::Context& context) {
            SqliteConnection& connection = context.writeConnection();
            qint64 pages = 0;
            connection.queryFirst(
                QStringLiteral("PRAGMA page_count"), {}, [&](const SqliteRow& row) { pages = row.integer(0); });
            connection.executeScript(QStringLiteral("PRAGMA max_page_count = %1").arg(full ? pages : 1073741823));
        });
    }

    // The record form (or the kanban card's sheet) shown: its first field's text replaced as
    // typed, then Save clicked.
    void saveFormWithName(const QString& text)
    {
        QWidget* field = nullptr;
        ASSERT_TRUE(waitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* found = top->findChild<QWidget*>(QStringLiteral("record-field-1"));
                    found && found->isVisible())
                    field = found;
            }
            return field != nullptr;
        }));
        auto* editor = field->findChild<QPlainTextEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QWidget* save = field->window()->findChild<QWidget*>(QStringLiteral("record-editor-save"));
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
    }

    UpdateController updates { QStringList(), UpdateController::feedUpdaterFactory() };
    std::unique_ptr<MainWindowView> view;
    SpreadsheetGridView* grid = nullptr;
};

// Every road that sets a report, read in the bar right after it: an automation's outcome is
// not hidden by the text of the edit that ran it, a refused bulk edit's outcome replaces the
// paste's report, and a save that came through after a refused one ends the refusal's report.
TEST_F(StatusBarReportsTest, EveryRoadEndsOnTheLastOutcomeOfItsAction)
{
    openProject(createTasks(true));
    // Saves come only when asked for, and a refused one is tried again after its real wait.
    storeAreas(*store).autosaveScheduler().setDelays(
        std::chrono::hours(1), std::chrono::hours(1), AutosaveScheduler::retryDelay);
    showWindow();
    const QString ran = QStringLiteral("Ran automation");
    const auto recordOf = [&](qint64 row) { return *store->workbook().activeSheet().recordID(row); };
    struct Road {
        const char* name;
        std::function<void()> act;
        // What the bar reads once the action's outcome is in (right after the action when it
        // ends within it).
        QString bar;
        std::function<bool()> outcomeIn;
        std::function<void()> check;
    };
    const Road roads[] = {
        { "typing",
            [&] {
                clickCell(1, name);
                type(QStringLiteral("Ann"));
                type(Qt::Key_Return);
            },
            ran, {}, [&] { EXPECT_EQ(storedText(2, stage), QStringLiteral("renamed")); } },
        { "paste of one cell",
            [&] {
                ASSERT_TRUE(store->clipboard().setContents(QStringLiteral("Bea"), QString()));
                clickCell(2, name);
                type(Qt::Key_V, Qt::ControlModifier);
            },
            ran, {}, [&] { EXPECT_EQ(storedText(3, name), QStringLiteral("Bea")); } },
        { "clear",
            [&] {
                clickCell(3, name);
                type(Qt::Key_Delete);
            },
            ran, {}, [&] { EXPECT_EQ(storedText(4, name), QString()); } },
        { "the record form",
            [&] {
                view->openRecordDialog(RecordEditorMode::edit(recordOf(2)));
                saveFormWithName(QStringLiteral("Dee"));
            },
            ran, {},
            [&] {
                EXPECT_EQ(storedText(2, name), QStringLiteral("Dee"));
                EXPECT_EQ(storedText(2, stage), QStringLiteral("renamed"));
            } },
        { "the card editor",
            [&] {
                view->openRecordDialog(KanbanRecordSheet::edit(recordOf(3)));
                saveFormWithName(QStringLiteral("Eli"));
            },
            ran, {}, [&] { EXPECT_EQ(storedText(3, name), QStringLiteral("Eli")); } },
        { "adding a record",
            [&] {
                view->openRecordDialog(RecordEditorMode::create());
                saveFormWithName(QStringLiteral("Fay"));
            },
            ran, {},
            [&] {
                const SpreadsheetSheet& table = store->workbook().activeSheet();
                qint64 row = 0;
                for (qint64 r = 2; r <= table.rowCountHint(); ++r)
                    row = table.rawValue(r, name) == QStringLiteral("Fay") ? r : row;
                ASSERT_GT(row, 0);
                EXPECT_EQ(storedText(row, stage), QStringLiteral("new"));
            } },
        { "a bulk edit refused",
            [&] {
                store->setAlertMessage(std::nullopt);
                save();
                setDiskFull(true);
                // Rows enough to need pages the file may not grow by.
                QStringList lines;
                for (qint64 line = 1; line <= bulkRecords; ++line)
                    lines.append(QStringLiteral("Pasted name %1 of a paste that does not fit").arg(line));
                ASSERT_TRUE(store->clipboard().setContents(lines.join(QLatin1Char('\n')), QString()));
                clickCell(1, name);
                type(Qt::Key_V, Qt::ControlModifier);
            },
            // A file that may not grow is told as a full disk, the one thing the person can mend.
            DiskFullText::text(), [&] { return store->alertMessage().has_value(); },
            [&] {
                // Nothing of it in the grid or the file.
                EXPECT_EQ(store->alertMessage(), DiskFullText::text());
                EXPECT_EQ(storedText(2, name), QStringLiteral("Dee"));
                EXPECT_EQ(fileText(2, name), QStringLiteral("Dee"));
                EXPECT_EQ(fileText(3, name), QStringLiteral("Eli"));
                // The person's OK gives the line back to the save state, which nothing changed.
                QMessageBox* alert = view->alert();
                ASSERT_NE(alert, nullptr);
                QAbstractButton* ok = alert->buttons().value(0);
                ASSERT_NE(ok, nullptr);
                QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
                ASSERT_TRUE(waitFor([&] { return view->alert() == nullptr; }));
                EXPECT_EQ(message(), saved);
            } },
        { "a save refused, then made",
            [&] {
                // Another program holds the file past the busy rule; the autosave with its real
                // waits; the person does nothing after the edit (of a field no automation reads).
                setDiskFull(false);
                storeAreas(*store).autosaveScheduler().setDelays(
                    AutosaveScheduler::localDelay, AutosaveScheduler::cloudDelay, AutosaveScheduler::retryDelay);
                HeldByAnotherProgram holder(repository->projectLocation(*store->activeProjectID()).dbPath);
                ASSERT_TRUE(holder.holds());
                // The window has the keyboard again once the alert has gone.
                QApplication::setActiveWindow(view.get());
                grid->setFocus();
                clickCell(1, amount);
                type(QStringLiteral("7"));
                type(Qt::Key_Return);
                ASSERT_TRUE(waitFor([&] { return message() == LocalSaveQueue::saveFailedStatus; }, 180000));
                EXPECT_TRUE(store->isDirty());
                holder.release();
            },
            saved, [&] { return !store->isDirty(); }, [&] { EXPECT_EQ(fileText(2, amount), QStringLiteral("7")); } },
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        road.act();
        if (road.outcomeIn) {
            ASSERT_TRUE(waitFor(road.outcomeIn, 60000))
                << message().toStdString() << " / " << storedText(2, name).toStdString() << ","
                << storedText(3, name).toStdString() << "," << storedText(4, name).toStdString();
        }
        EXPECT_EQ(message(), road.bar);
        road.check();
    }
}

TEST_F(StatusBarReportsTest, ARefusalShowsRightAfterEachKeyThatCausedItUntilTheNextAction)
{
    openProject(createTasks());
    showWindow();
    clickCell(1, amount);
    EXPECT_EQ(message(), saved);

    type(Qt::Key_A);
    EXPECT_EQ(message(), refusal);
    // The same refusal again: shown again, not dropped as the text the store already held.
    type(Qt::Key_B);
    EXPECT_EQ(message(), refusal);
    // The next key, which reports nothing, gives the line back to the save state.
    type(Qt::Key_Escape);
    EXPECT_EQ(message(), saved);
    type(Qt::Key_C);
    EXPECT_EQ(message(), refusal);

    EXPECT_EQ(storedText(2, amount), QString());
    EXPECT_FALSE(store->isDirty());
}

TEST_F(StatusBarReportsTest, AnAutomationsOutcomeShowsRightAfterTheTypedEditOrPasteThatRanIt)
{
    openProject(createTasks());
    showWindow();

    clickCell(1, name);
    type(QStringLiteral("Ann"));
    type(Qt::Key_Return);
    EXPECT_EQ(message(), QStringLiteral("Ran automation"));
    EXPECT_EQ(storedText(2, stage), QStringLiteral("renamed"));

    // One cell pasted with Ctrl+V: its automation has run when the key is handled.
    ASSERT_TRUE(store->clipboard().setContents(QStringLiteral("Bea"), QString()));
    clickCell(2, name);
    type(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(message(), QStringLiteral("Ran automation"));
    EXPECT_EQ(storedText(3, name), QStringLiteral("Bea"));
    EXPECT_EQ(storedText(3, stage), QStringLiteral("renamed"));

    // The next action gives the line back to the save state.
    type(Qt::Key_Down);
    EXPECT_EQ(message(), store->isDirty() ? QStringLiteral("Local file \u00B7 Saving...") : saved);
}

// At the window's default and minimum sizes, light and dark, a refusal stands whole in the bar.
TEST_F(StatusBarReportsTest, ARefusalDrawsWholeInBothAppearancesAndSizes)
{
    openProject(createTasks());
    showWindow();
    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    auto* line = view->findChild<StatusBarView*>()->findChild<QLabel*>(QStringLiteral("status-bar-message"));
    for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            view->resize(size);
            clickCell(1, amount);
            type(Qt::Key_A);
            QCoreApplication::processEvents();
            EXPECT_EQ(message(), refusal);
            EXPECT_GE(line->width(), line->sizeHint().width());
            const QImage image = view->grab().toImage();
            if (!shots.isEmpty())
                image.save(QDir(shots).filePath(QStringLiteral("status-refusal-%1x%2-%3.png")
                                                    .arg(size.width())
                                                    .arg(size.height())
                                                    .arg(Appearance::rawValue(mode))));
            type(Qt::Key_Escape);
        }
    }
    Appearance::instance().setMode(AppearanceMode::light);
}

TEST_F(StatusBarReportsTest, OpeningKeepsItsMessageOverAReport)
{
    openProject(createTasks());
    showWindow();
    store->projectLibrary().setIsProjectOpening(true);
    store->setStatusText(QStringLiteral("Wait until the project has opened"));
    EXPECT_EQ(message(), QStringLiteral("Opening project"));
    store->projectLibrary().setIsProjectOpening(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(message(), QStringLiteral("Wait until the project has opened"));
}

} // namespace
} // namespace zavovoz::testing
