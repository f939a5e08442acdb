// What the project window's status bar says about the person's edits, on the real window, grid
// and store: a refusal shows right after the key that caused it, every time, until the next key
// or click; an automation's outcome shows after the edit that ran it, a paste of one cell
// included, then the save state again; opening keeps its own message.
#include "TestSupport/PaintedTexts.h"
#include "WorkspaceFixture.h"

#include "AppServices/Updates/UpdateController.h"
#include "DesignSystem/Appearance.h"
#include "Grid/SpreadsheetGridView.h"
#include "Model/Automation/Automation.h"
#include "Model/Cell.h"
#include "Model/SheetView.h"
#include "StartScreen/OnboardingCompletion.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Services/Clipboard.h"
#include "Workspace/MainWindowView.h"
#include "Workspace/StatusBarView.h"
#include "Workspace/WorkspaceSplitView.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QTest>

namespace zavovoz::testing {
namespace {

const QString saved = QStringLiteral("Local file \u00B7 Saved");
const QString refusal = QStringLiteral("Number fields only accept numbers");

class StatusBarReportsTest : public WorkspaceFixture {
protected:
    enum Field { name = 1, amount, stage };

    void TearDown() override
    {
        view.reset();
        WorkspaceFixture::TearDown();
    }

    // Tasks (Name, Amount as a number, Stage) with Ada and Bob; an automation writes "renamed"
    // into the Stage of a task whose Name changes.
    QUuid createTasks()
    {
        SpreadsheetSheet::CellMap cells;
        cells.insert(CellAddress(1, name), Cell::fromRawValue(QStringLiteral("Name")));
        cells.insert(CellAddress(1, amount), Cell::fromRawValue(QStringLiteral("Amount")));
        cells.insert(CellAddress(1, stage), Cell::fromRawValue(QStringLiteral("Stage")));
        cells.insert(CellAddress(2, name), Cell::fromRawValue(QStringLiteral("Ada")));
        cells.insert(CellAddress(3, name), Cell::fromRawValue(QStringLiteral("Bob")));
        const SheetView all = SheetView::makeDefault();
        SpreadsheetSheet tasks(QUuid::createUuid(), QStringLiteral("Tasks"), cells, 3, 3, {},
            { { amount, SheetColumnType::number } }, {}, {}, {}, true, { all }, all.id);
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
        return repository->createProject(Workbook(1, QStringLiteral("Tasks"), { tasks }, 0, { automation }, {}));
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

    UpdateController updates { QStringList(), UpdateController::feedUpdaterFactory() };
    std::unique_ptr<MainWindowView> view;
    SpreadsheetGridView* grid = nullptr;
};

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
