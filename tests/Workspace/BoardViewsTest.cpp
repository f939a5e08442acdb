// The calendar and gallery boards in the main window on a real store with a stored project:
// pills, day cells and cards ask the window for the record dialog, the setup view and the
// view bar's sheet set a calendar's date field, the toolbars' menus change the view.
#include "AppServices/Updates/UpdateController.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Chips/SheetBadge.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetChoiceRow.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "Model/Cell.h"
#include "Model/SheetView.h"
#include "Model/Workbook.h"
#include "StartScreen/OnboardingCompletion.h"
#include "Store/Context/TableCell.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Views/StoreCalendar.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"
#include "Workspace/Calendar/CalendarBoardView.h"
#include "Workspace/Calendar/CalendarDayCell.h"
#include "Workspace/Calendar/CalendarEventPill.h"
#include "Workspace/Calendar/CalendarMonthGrid.h"
#include "Workspace/Calendar/CalendarSetupSheet.h"
#include "Workspace/Calendar/CalendarSetupView.h"
#include "Workspace/Calendar/CalendarToolbar.h"
#include "Workspace/Gallery/GalleryCardGrid.h"
#include "Workspace/Gallery/GalleryToolbar.h"
#include "Workspace/Gallery/GalleryView.h"
#include "Workspace/MainWindowView.h"
#include "Workspace/ViewBar/ViewBarChips.h"
#include "Workspace/ViewBar/ViewControlBarView.h"
#include "Workspace/ViewBar/ViewOptionsPopover.h"
#include "Workspace/ZavovozNavigationCoordinator.h"
#include "Workspace/ZavovozViewRouter.h"
#include "WorkspaceFixture.h"

#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>
#include <algorithm>
#include <tuple>

namespace zavovoz::testing {
namespace {

enum BoardColumn : qint64 { boardNameColumn = 1, boardDueColumn, boardStartColumn, boardNotesColumn };

class BoardViewsTest : public WorkspaceFixture {
protected:
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        identity.setHasLoadedInitialCloudData(true);
        QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        setHasCompletedOnboarding(settings, true);
        openProject(createTasks());
    }
    void TearDown() override
    {
        window.reset();
        Appearance::instance().setMode(AppearanceMode::light);
        WorkspaceFixture::TearDown();
    }

    // "Tasks": Name, Due and Start (dates) and Notes. Eight records: one on 10 March 2026,
    // five on 12 March, one without a date and one on 2 April; views "All" (grid), "Cards"
    // (gallery with Notes as cover), "Month" (calendar on Due) and "Plan" (calendar without a
    // date field). "Ideas": Name only, with a calendar view "Ideas month".
    QUuid createTasks()
    {
        const QStringList fields = { "Name", "Due", "Start", "Notes" };
        const struct Record {
            const char* name;
            const char* due;
            const char* notes;
        } records[] = { { "Plan launch", "2026-03-10", "Kickoff with the whole team" },
            { "Book venue", "2026-03-12", "" }, { "Print flyers", "2026-03-12", "Two hundred" },
            { "Call caterer", "2026-03-12", "" }, { "Send invites", "2026-03-12", "" },
            { "Rent chairs", "2026-03-12", "" }, { "Someday", "", "No date yet" }, { "Retro", "2026-04-02", "" } };
        SpreadsheetSheet::CellMap cells;
        for (int c = 0; c < fields.size(); ++c)
            cells.insert(CellAddress(1, c + 1), Cell::fromRawValue(fields.at(c)));
        qint64 row = 2;
        for (const Record& record : records) {
            cells.insert(CellAddress(row, boardNameColumn), Cell::fromRawValue(QString::fromUtf8(record.name)));
            if (*record.due)
                cells.insert(CellAddress(row, boardDueColumn), Cell::fromRawValue(QString::fromUtf8(record.due)));
            if (*record.notes)
                cells.insert(CellAddress(row, boardNotesColumn), Cell::fromRawValue(QString::fromUtf8(record.notes)));
            recordIDs.append(UuidText::createOrdered());
            ++row;
        }
        for (int c = 0; c < fields.size(); ++c)
            fieldIDs.append(UuidText::createOrdered());
        SheetView all = SheetView::makeDefault();
        SheetView cards = SheetView::makeDefault();
        cards.name = QStringLiteral("Cards");
        cards.type = SheetViewType::gallery;
        cards.isDefault = false;
        cards.gallery.coverFieldID = fieldIDs.at(boardNotesColumn - 1);
        SheetView month = cards;
        month.id = UuidText::createOrdered();
        month.name = QStringLiteral("Month");
        month.type = SheetViewType::calendar;
        month.gallery = {};
        month.calendar.startDateFieldID = fieldIDs.at(boardDueColumn - 1);
        SheetView plan = month;
        plan.id = UuidText::createOrdered();
        plan.name = QStringLiteral("Plan");
        plan.calendar = {};
        cardsViewID = cards.id;
        monthViewID = month.id;
        planViewID = plan.id;
        const QMap<qint64, SheetColumnType> types { { boardDueColumn, SheetColumnType::date },
            { boardStartColumn, SheetColumnType::date } };
        const SpreadsheetSheet tasks(UuidText::createOrdered(), QStringLiteral("Tasks"), cells, row, 4, {}, types,
            fieldIDs, recordIDs, {}, true, { all, cards, month, plan }, all.id);
        tasksID = tasks.id();

        SpreadsheetSheet::CellMap ideaCells;
        ideaCells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
        ideaCells.insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Rooftop garden")));
        SheetView ideasGrid = SheetView::makeDefault();
        SheetView ideasMonth = plan;
        ideasMonth.id = UuidText::createOrdered();
        ideasMonth.name = QStringLiteral("Ideas month");
        ideasMonthViewID = ideasMonth.id;
        const SpreadsheetSheet ideas(UuidText::createOrdered(), QStringLiteral("Ideas"), ideaCells, 3, 1, {}, {}, {},
            {}, {}, true, { ideasGrid, ideasMonth }, ideasGrid.id);
        ideasID = ideas.id();
        return repository->createProject(Workbook(1, QStringLiteral("Board project"), { tasks, ideas }, 0, {}, {}));
    }

    void showWindow(const QSize& size = QSize(1180, 760))
    {
        window = std::make_unique<MainWindowView>(
            *store, updates, nullptr, folder.filePath(QStringLiteral("settings.ini")));
        window->resize(size);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void selectView(const QUuid& tableID, const QUuid& viewID)
    {
        window->navigation().selectTable(tableID);
        window->navigation().selectView(viewID);
        // The router shows the board of the view's type, and the board has been shown (a
        // calendar moves to its events' month then).
        ASSERT_TRUE(waitFor(
            [&] {
                const auto* router = window->findChild<ZavovozViewRouter*>();
                if (!router || activeView().id != viewID || router->boardType() != activeView().type)
                    return false;
                const QList<QWidget*> shown = router->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
                return std::any_of(shown.begin(), shown.end(), [](const QWidget* board) {
                    return board->property("routerIdentity").isValid() && board->isVisible();
                });
            },
            5000));
    }
    template <class Board> Board* board() const { return window->findChild<Board*>(); }
    SheetView activeView() const { return store->workbook().activeSheet().activeView(); }
    // The record the window's dialog was asked to edit, if it was asked to.
    std::optional<QUuid> editedRecord() const
    {
        const std::optional<WorkspaceRecordDialog>& dialog = window->recordDialog();
        if (!dialog || !dialog->record() || dialog->record()->kind() != RecordEditorMode::Kind::edit)
            return std::nullopt;
        return dialog->record()->recordID();
    }
    static void click(QWidget* widget, QPoint at = {})
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    }
    // Chooses the menu item titled `title` as a pointer would.
    void choose(QMenu* menu, const QString& title) const
    {
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text() == title) {
                // The item changes the view a turn later.
                const SheetView before = activeView();
                action->trigger();
                menu->deleteLater();
                ASSERT_TRUE(waitFor([&] { return !(activeView() == before); }, 5000));
                return;
            }
        }
        FAIL() << "no item " << title.toStdString();
    }

    UpdateController updates { QStringList(), UpdateController::feedUpdaterFactory() };
    std::unique_ptr<MainWindowView> window;
    QUuid tasksID, ideasID, cardsViewID, monthViewID, planViewID, ideasMonthViewID;
    QList<QUuid> fieldIDs, recordIDs;
};

TEST_F(BoardViewsTest, PillsDaysAndCardsAskTheWindowForTheirRecord)
{
    showWindow();
    selectView(tasksID, monthViewID);
    auto* calendar = board<CalendarBoardView>();
    ASSERT_NE(calendar, nullptr);
    // No event falls in the current month, so the board opened on the first event's month.
    EXPECT_EQ(calendar->toolbar()->monthTitleLabel()->text(), QStringLiteral("March 2026"));
    // "Someday" has no date.
    ASSERT_NE(calendar->toolbar()->unscheduledBadge(), nullptr);
    EXPECT_EQ(calendar->toolbar()->unscheduledBadge()->toolTip(), QStringLiteral("Records without a valid Due date"));

    CalendarDayCell* tenth = calendar->monthGrid()->cell(QDate(2026, 3, 10));
    ASSERT_NE(tenth, nullptr);
    ASSERT_EQ(tenth->pills().size(), 1);
    click(tenth->pills().first());
    EXPECT_EQ(editedRecord(), recordIDs.at(0));

    // Empty space of a day proposes a record on that day, by the Due field.
    window->openRecordDialog(RecordEditorMode::edit(QUuid::createUuid()));
    click(tenth, QPoint(tenth->width() / 2, tenth->height() - 4));
    ASSERT_TRUE(window->recordDialog() && window->recordDialog()->record());
    const RecordEditorMode created = *window->recordDialog()->record();
    EXPECT_EQ(created.kind(), RecordEditorMode::Kind::create);
    EXPECT_EQ(created.initialValues(), (QMap<QUuid, QString> { { fieldIDs.at(boardDueColumn - 1), "2026-03-10" } }));

    // A pill of the crowded day opens its own record, not a new one.
    CalendarDayCell* twelfth = calendar->monthGrid()->cell(QDate(2026, 3, 12));
    ASSERT_NE(twelfth, nullptr);
    ASSERT_GE(twelfth->pills().size(), 2);
    click(twelfth->pills().at(1));
    EXPECT_EQ(editedRecord(), twelfth->pills().at(1)->event().id);
    EXPECT_TRUE(recordIDs.contains(*editedRecord()));

    selectView(tasksID, cardsViewID);
    auto* gallery = board<GalleryView>();
    ASSERT_NE(gallery, nullptr);
    GalleryCardGrid* grid = gallery->cardGrid();
    ASSERT_EQ(grid->cards().size(), 8);
    for (const qsizetype index : { qsizetype(0), qsizetype(5) }) {
        const QRect card = grid->cardRect(index);
        ASSERT_TRUE(grid->viewport()->rect().contains(card.center()));
        QMouseEvent move(QEvent::MouseMove, QPointF(card.center()),
            grid->viewport()->mapToGlobal(QPointF(card.center())), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &move);
        EXPECT_EQ(grid->hoveredCard(), index);
        click(grid->viewport(), card.center());
        EXPECT_EQ(editedRecord(), recordIDs.at(index));
    }
    click(gallery->toolbar()->addRecordButton());
    EXPECT_EQ(window->recordDialog()->record(), std::optional<RecordEditorMode>(RecordEditorMode::create()));
}

TEST_F(BoardViewsTest, ACrowdedDayShowsWhatFitsAndCountsTheRest)
{
    showWindow();
    selectView(tasksID, monthViewID);
    auto* calendar = board<CalendarBoardView>();
    ASSERT_NE(calendar, nullptr);
    CalendarMonthGrid* grid = calendar->monthGrid();
    // March 2026 starts on a Sunday: five weeks.
    EXPECT_EQ(grid->weeks(), 5);
    // The grid makes its cells anew whenever their height changes (the window may still be
    // settling), so a cell is looked up each time it is used, never kept.
    const auto twelfth = [&] { return grid->cell(QDate(2026, 3, 12)); };
    ASSERT_NE(twelfth(), nullptr);
    const int shown = CalendarMonthModel::visibleEventLimit(grid->cellHeight());
    ASSERT_EQ(twelfth()->pills().size(), shown);
    EXPECT_EQ(twelfth()->overflowCount(), grid->cellHeight() >= 82 ? 5 - shown : 0);
    EXPECT_EQ(twelfth()->accessibleName(), QStringLiteral("Day 12, 5 records"));
    EXPECT_EQ(grid->cell(QDate(2026, 3, 10))->accessibleName(), QStringLiteral("Day 10, 1 record"));
    EXPECT_EQ(grid->cell(QDate(2026, 3, 11))->accessibleName(), QStringLiteral("Day 11, no records"));
    // The titles not shown, in order, in the "more" line's tooltip.
    const QStringList all = { "Book venue", "Print flyers", "Call caterer", "Send invites", "Rent chairs" };
    if (twelfth()->overflowCount() > 0) {
        EXPECT_EQ(twelfth()->overflowToolTip(), all.mid(shown).join(QStringLiteral(", ")));
    }

    // The add button is out of reach until the pointer is over the cell.
    ASSERT_NE(twelfth()->addButton(), nullptr);
    EXPECT_FALSE(twelfth()->addButton()->isVisible());
    const auto pointAtTwelfth = [&] {
        CalendarDayCell* cell = twelfth();
        QTest::mouseMove(cell, cell->rect().center());
        return cell->isHovered();
    };
    QTRY_VERIFY(pointAtTwelfth());
    EXPECT_TRUE(twelfth()->addButton()->isVisible());
    // A placeholder has neither a number nor an add button, and takes no click.
    const auto placeholder = [&] { return grid->cells().last(); };
    ASSERT_FALSE(placeholder()->day().date.has_value());
    EXPECT_EQ(placeholder()->addButton(), nullptr);
    EXPECT_EQ(placeholder()->accessibleName(), QStringLiteral("Empty calendar cell"));
    click(placeholder());
    EXPECT_EQ(window->recordDialog(), std::nullopt);

    // A lower board gives lower cells, with fewer pills and no "more" line.
    {
        CalendarBoardView low(*store, [](const RecordEditorMode&) {});
        low.resize(900, 400);
        low.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&low));
        ASSERT_EQ(low.visibleMonth(), QDate(2026, 3, 1));
        EXPECT_LT(low.monthGrid()->cellHeight(), 82);
        CalendarDayCell* crowded = low.monthGrid()->cell(QDate(2026, 3, 12));
        ASSERT_NE(crowded, nullptr);
        EXPECT_EQ(crowded->pills().size(), 1);
        EXPECT_EQ(crowded->overflowCount(), 0);
    }

    // Next, previous and Today move the month; the April event shows in April.
    click(calendar->toolbar()->findChild<SheetButton*>(QStringLiteral("calendar-next-month")));
    EXPECT_EQ(calendar->toolbar()->monthTitleLabel()->text(), QStringLiteral("April 2026"));
    EXPECT_EQ(grid->cell(QDate(2026, 4, 2))->pills().size(), 1);
    click(calendar->toolbar()->findChild<SheetButton*>(QStringLiteral("calendar-previous-month")));
    click(calendar->toolbar()->findChild<SheetButton*>(QStringLiteral("calendar-previous-month")));
    EXPECT_EQ(calendar->visibleMonth(), QDate(2026, 2, 1));
    click(calendar->toolbar()->findChild<SheetButton*>(QStringLiteral("calendar-today")));
    EXPECT_EQ(calendar->visibleMonth(), CalendarMonthModel::monthStart(QDate::currentDate()));
}

TEST_F(BoardViewsTest, TodaysNumberStandsOutOnItsCircleInBothAppearances)
{
    showWindow();
    selectView(tasksID, monthViewID);
    auto* calendar = board<CalendarBoardView>();
    ASSERT_NE(calendar, nullptr);
    click(calendar->toolbar()->findChild<SheetButton*>(QStringLiteral("calendar-today")));
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        SCOPED_TRACE(mode == AppearanceMode::dark ? "dark" : "light");
        CalendarDayCell* today = calendar->monthGrid()->cell(QDate::currentDate());
        ASSERT_NE(today, nullptr);
        // The number's strokes are the pixels of the circle's middle that differ most from it.
        const QImage shown = today->grab().toImage();
        const qreal scale = shown.devicePixelRatio();
        const QRect square = today->dayNumberRect().adjusted(5, 5, -5, -5);
        const QColor circle = DesignTokens::textPrimary.resolved();
        int contrast = 0;
        for (int y = square.top(); y <= square.bottom(); ++y) {
            for (int x = square.left(); x <= square.right(); ++x) {
                const QColor pixel = shown.pixelColor(qRound(x * scale), qRound(y * scale));
                contrast = std::max({ contrast, std::abs(pixel.red() - circle.red()),
                    std::abs(pixel.green() - circle.green()), std::abs(pixel.blue() - circle.blue()) });
            }
        }
        EXPECT_GT(contrast, 160);
    }
}

TEST_F(BoardViewsTest, AMonthMovedToWhileALargeCalendarIsBuiltShowsItsDaysOnceBuilt)
{
    // Item i is due i modulo 60 days after 1 January 2025: a table large enough to be built
    // off the main thread, whose days hold 68 or 69 items each.
    const qint64 records = StoreVisibleGrid::backgroundOrderRecords + 5;
    SpreadsheetSheet::CellMap cells;
    cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
    cells.insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("Due")));
    for (qint64 record = 1; record <= records; ++record) {
        cells.insert(CellAddress(record + 1, 1), Cell::fromRawValue(QStringLiteral("Item %1").arg(record)));
        cells.insert(CellAddress(record + 1, 2),
            Cell::fromRawValue(QDate(2025, 1, 1).addDays(record % 60).toString(QStringLiteral("yyyy-MM-dd"))));
    }
    const QList<QUuid> fields = { UuidText::createOrdered(), UuidText::createOrdered() };
    SheetView month = SheetView::makeDefault();
    month.type = SheetViewType::calendar;
    month.calendar.startDateFieldID = fields.at(1);
    const SpreadsheetSheet large(UuidText::createOrdered(), QStringLiteral("Large"), cells, records + 1, 2, {},
        { { 2, SheetColumnType::date } }, fields, {}, {}, true, { month }, month.id);
    openProject(repository->createProject(Workbook(1, QStringLiteral("Large"), { large }, 0, {}, {})));

    CalendarBoardView calendar(*store, [](const RecordEditorMode&) {});
    calendar.resize(1180, 760);
    calendar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    ASSERT_TRUE(waitFor([&] { return !store->calendar().calendarViewState().isLoading; }));

    // Item 40 moves to 11 February; the month is changed while the calendar is built again.
    store->editing().setTableCellValue(QStringLiteral("2025-02-11"), TableCell(TableRow(41), 2));
    ASSERT_TRUE(store->calendar().calendarViewState().isLoading);
    const QDate shown = calendar.visibleMonth();
    calendar.moveMonth(int((2025 - shown.year()) * 12 + 2 - shown.month()));
    ASSERT_EQ(calendar.visibleMonth(), QDate(2025, 2, 1));
    ASSERT_TRUE(waitFor([&] {
        const CalendarDayCell* tenth = calendar.monthGrid()->cell(QDate(2025, 2, 10));
        return !store->calendar().calendarViewState().isLoading && tenth
            && tenth->accessibleName() == QStringLiteral("Day 10, 67 records");
    }));
    EXPECT_EQ(calendar.toolbar()->monthTitleLabel()->text(), QStringLiteral("February 2025"));
    const int limit = CalendarMonthModel::visibleEventLimit(calendar.monthGrid()->cellHeight());
    // 10 February is 40 days on (items 100, 160, … 4060 now), 11 February 41 (item 40 and
    // 41, 101, … 4061), 1 February 31 (31 … 4051); 1 March, 59 days on, is outside the month.
    for (const auto& [day, first, count] :
        { std::tuple { QDate(2025, 2, 10), "Item 100", 67 }, std::tuple { QDate(2025, 2, 11), "Item 40", 69 },
            std::tuple { QDate(2025, 2, 1), "Item 31", 68 }, std::tuple { QDate(2025, 2, 28), "Item 58", 68 } }) {
        const CalendarDayCell* cell = calendar.monthGrid()->cell(day);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->accessibleName(), QStringLiteral("Day %1, %2 records").arg(day.day()).arg(count));
        ASSERT_EQ(cell->pills().size(), limit);
        EXPECT_EQ(cell->pills().first()->event().title, QString::fromUtf8(first));
        EXPECT_EQ(cell->overflowCount(), calendar.monthGrid()->cellHeight() < 82 ? 0 : count - limit);
    }
    EXPECT_EQ(calendar.monthGrid()->cell(QDate(2025, 3, 1)), nullptr);
}

TEST_F(BoardViewsTest, TheSetupViewAndTheViewBarsSheetGiveACalendarItsDateField)
{
    showWindow();
    selectView(tasksID, planViewID);
    auto* calendar = board<CalendarBoardView>();
    ASSERT_NE(calendar, nullptr);
    CalendarSetupView* setup = calendar->setupView();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->cancelButton(), nullptr);
    ASSERT_EQ(setup->rows().size(), 2);
    EXPECT_EQ(setup->rows().at(1)->content().title, QStringLiteral("Start"));
    // The list's label sits 8 above its first row; the create offer's text sits 16 above its row.
    const auto gapAboveFirstRow = [](CalendarSetupView* view) {
        QWidget* row = view->rows().first();
        const auto* text = row->parentWidget()->findChild<SheetLabel*>();
        return text == nullptr ? -1 : row->geometry().top() - text->geometry().bottom() - 1;
    };
    EXPECT_EQ(gapAboveFirstRow(setup), 8);
    click(setup->rows().at(1));
    ASSERT_TRUE(waitFor([&] { return calendar->setupView() == nullptr; }, 5000));
    EXPECT_EQ(activeView().id, planViewID);
    EXPECT_EQ(activeView().calendar.startDateFieldID, fieldIDs.at(boardStartColumn - 1));
    EXPECT_EQ(calendar->setupView(), nullptr);
    EXPECT_TRUE(calendar->monthGrid()->isVisible());
    // The toolbar's menu names the chosen field and moves the calendar to the other one.
    EXPECT_EQ(calendar->toolbar()->dateFieldButton()->text(), QStringLiteral("Start"));
    choose(calendar->toolbar()->makeDateFieldMenu(), QStringLiteral("Due"));
    EXPECT_EQ(activeView().calendar.startDateFieldID, fieldIDs.at(boardDueColumn - 1));

    // A table without a Date field offers to make one, which the view then uses.
    selectView(ideasID, ideasMonthViewID);
    calendar = board<CalendarBoardView>();
    ASSERT_NE(calendar, nullptr);
    ASSERT_NE(calendar->setupView(), nullptr);
    ASSERT_EQ(calendar->setupView()->rows().size(), 1);
    EXPECT_EQ(gapAboveFirstRow(calendar->setupView()), 16);
    EXPECT_EQ(calendar->setupView()->rows().first()->content().title, QStringLiteral("Create a new Date field"));
    click(calendar->setupView()->rows().first());
    ASSERT_TRUE(waitFor([&] { return activeView().calendar.startDateFieldID.has_value(); }, 5000));
    const SpreadsheetSheet& ideas = store->workbook().activeSheet();
    ASSERT_TRUE(activeView().calendar.startDateFieldID.has_value());
    const qint64 column = ideas.fieldIDs().indexOf(*activeView().calendar.startDateFieldID) + 1;
    ASSERT_GE(column, 1);
    EXPECT_EQ(ideas.columnType(column), SheetColumnType::date);
    EXPECT_EQ(ideas.fieldName(column), QStringLiteral("Date"));

    // The view bar's Calendar entry opens the sheet; a pick makes a new calendar view on it.
    selectView(tasksID, cardsViewID);
    const qsizetype viewCount = store->workbook().activeSheet().views().size();
    ViewControlBarView* bar = window->findChild<ViewControlBarView*>();
    ASSERT_NE(bar, nullptr);
    click(bar->addViewChip());
    auto* list = qobject_cast<ViewOptionsPopover*>(bar->popoverContent());
    ASSERT_NE(list, nullptr);
    click(list->findChildren<ViewCreationOptionRow*>().last());
    ASSERT_TRUE(waitFor([&] { return bar->calendarSetupSheet() != nullptr; }, 5000));
    CalendarSetupSheet* sheet = bar->calendarSetupSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(store->workbook().activeSheet().views().size(), viewCount);
    EXPECT_EQ(sheet->setupView()->panel()->width(), CalendarSetupView::newViewWidth);
    ASSERT_NE(sheet->setupView()->cancelButton(), nullptr);
    click(sheet->setupView()->rows().at(0));
    ASSERT_TRUE(waitFor([&] { return bar->calendarSetupSheet() == nullptr; }, 5000));
    EXPECT_EQ(bar->calendarSetupSheet(), nullptr);
    EXPECT_EQ(store->workbook().activeSheet().views().size(), viewCount + 1);
    EXPECT_EQ(activeView().type, SheetViewType::calendar);
    EXPECT_EQ(activeView().calendar.startDateFieldID, fieldIDs.at(boardDueColumn - 1));
    EXPECT_NE(board<CalendarBoardView>(), nullptr);

    // Cancel closes the sheet and makes nothing.
    click(bar->addViewChip());
    list = qobject_cast<ViewOptionsPopover*>(bar->popoverContent());
    ASSERT_NE(list, nullptr);
    click(list->findChildren<ViewCreationOptionRow*>().last());
    ASSERT_TRUE(waitFor([&] { return bar->calendarSetupSheet() != nullptr; }, 5000));
    ASSERT_NE(bar->calendarSetupSheet(), nullptr);
    click(bar->calendarSetupSheet()->setupView()->cancelButton());
    ASSERT_TRUE(waitFor([&] { return bar->calendarSetupSheet() == nullptr; }, 5000));
    EXPECT_EQ(bar->calendarSetupSheet(), nullptr);
    EXPECT_EQ(store->workbook().activeSheet().views().size(), viewCount + 1);
}

TEST_F(BoardViewsTest, TheGalleryMenusChangeTheViewsCoverAndFields)
{
    showWindow();
    selectView(tasksID, cardsViewID);
    auto* gallery = board<GalleryView>();
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->toolbar()->titleLabel()->text(), QStringLiteral("Cards"));
    ASSERT_TRUE(gallery->cardGrid()->cards().first().coverValue.has_value());

    const struct Step {
        const char* menu;
        const char* item;
        std::optional<QUuid> cover;
        QList<QUuid> fields;
        const char* status;
    } steps[] = {
        { "cover", "No cover field", std::nullopt, {}, "Updated Gallery cover field" },
        { "cover", "Name", fieldIDs.at(0), {}, "Updated Gallery cover field" },
        // From the default fields, a first toggle leaves just that one.
        { "fields", "Notes", fieldIDs.at(0), { fieldIDs.at(3) }, "Updated Gallery fields" },
        { "fields", "Due", fieldIDs.at(0), { fieldIDs.at(3), fieldIDs.at(1) }, "Updated Gallery fields" },
        // Off and on again moves it to the end.
        { "fields", "Notes", fieldIDs.at(0), { fieldIDs.at(1) }, "Updated Gallery fields" },
        { "fields", "Notes", fieldIDs.at(0), { fieldIDs.at(1), fieldIDs.at(3) }, "Updated Gallery fields" },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.menu) + " " + step.item);
        store->setStatusText(QString());
        GalleryToolbar* toolbar = gallery->toolbar();
        choose(QByteArray(step.menu) == "cover" ? toolbar->makeCoverMenu() : toolbar->makeFieldsMenu(),
            QString::fromUtf8(step.item));
        EXPECT_EQ(activeView().gallery.coverFieldID, step.cover);
        EXPECT_EQ(activeView().gallery.visibleFieldIDs, step.fields);
        EXPECT_EQ(store->statusText(), QString::fromUtf8(step.status));
        EXPECT_TRUE(store->isDirty());
    }
    // The cards follow a turn later: Name is the cover now, and only the listed fields show.
    const auto showsOnly = [&](const QList<QUuid>& ids) {
        const QList<GalleryCard>& cards = gallery->cardGrid()->cards();
        return !cards.isEmpty() && !cards.first().fields.isEmpty()
            && std::all_of(cards.first().fields.begin(), cards.first().fields.end(),
                [&](const GalleryCardField& field) { return ids.contains(field.id); });
    };
    ASSERT_TRUE(waitFor([&] { return showsOnly({ fieldIDs.at(1), fieldIDs.at(3) }); }, 5000));
    const GalleryCard& first = gallery->cardGrid()->cards().first();
    EXPECT_EQ(first.coverValue, QStringLiteral("Plan launch"));
    ASSERT_FALSE(first.fields.isEmpty());
    for (const GalleryCardField& field : first.fields)
        EXPECT_TRUE(field.id == fieldIDs.at(1) || field.id == fieldIDs.at(3)) << field.name.toStdString();
}

// A lone '&' in a field name would be taken for a mnemonic and vanish from the item.
TEST_F(BoardViewsTest, FieldNamesWithAnAmpersandAreShownAsWrittenInTheBoardMenus)
{
    showWindow();
    store->views().renameColumn(boardDueColumn, QStringLiteral("Due & done"));
    store->views().renameColumn(boardNotesColumn, QStringLiteral("R&D"));
    selectView(tasksID, monthViewID);
    auto* calendar = board<CalendarBoardView>();
    ASSERT_NE(calendar, nullptr);
    const auto shownTitles = [](QMenu* menu) {
        QStringList titles;
        for (QAction* action : menu->actions()) {
            EXPECT_TRUE(action->shortcut().isEmpty());
            if (!action->isSeparator())
                titles.append(action->iconText());
        }
        delete menu;
        return titles;
    };
    const struct Road {
        const char* menu;
        QStringList titles;
    } roads[] = {
        { "calendar date field", { "Due & done", "Start" } },
        { "calendar event fields", { "Name", "Due & done", "Start", "R&D" } },
        { "gallery cover", { "No cover field", "Name", "Due & done", "Start", "R&D" } },
        { "gallery fields", { "Name", "Due & done", "Start", "R&D" } },
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.menu);
        const QString name = QString::fromUtf8(road.menu);
        if (name.startsWith(QStringLiteral("gallery")) && !board<GalleryView>())
            selectView(tasksID, cardsViewID);
        QMenu* menu = nullptr;
        if (name == QStringLiteral("calendar date field"))
            menu = calendar->toolbar()->makeDateFieldMenu();
        else if (name == QStringLiteral("calendar event fields"))
            menu = calendar->toolbar()->makeEventFieldsMenu();
        else if (name == QStringLiteral("gallery cover"))
            menu = board<GalleryView>()->toolbar()->makeCoverMenu();
        else
            menu = board<GalleryView>()->toolbar()->makeFieldsMenu();
        EXPECT_EQ(shownTitles(menu), road.titles);
    }
}

// Both boards in light and dark at the window's default and smallest sizes: the month's cells
// tile its width and stay in the board, cards keep inside the grid and apart. With
// ZAVOVOZ_SCREENSHOT_DIR set, each grab is saved there to be looked at.
TEST_F(BoardViewsTest, TheBoardsFitTheWindowInBothAppearances)
{
    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            const QString suffix = QStringLiteral("%1-%2x%3")
                                       .arg(mode == AppearanceMode::dark ? "dark" : "light")
                                       .arg(size.width())
                                       .arg(size.height());
            SCOPED_TRACE(suffix.toStdString());
            showWindow(size);
            const auto save = [&](const QString& name) {
                if (!shots.isEmpty())
                    window->grab().save(shots + QLatin1Char('/') + name + QLatin1Char('-') + suffix + ".png");
            };

            selectView(tasksID, monthViewID);
            auto* calendar = board<CalendarBoardView>();
            ASSERT_NE(calendar, nullptr);
            CalendarMonthGrid* grid = calendar->monthGrid();
            const QList<CalendarDayCell*>& cells = grid->cells();
            ASSERT_EQ(cells.size(), 35);
            for (qsizetype row = 0; row < 5; ++row) {
                EXPECT_EQ(cells.at(row * 7)->geometry().left(), 0);
                for (qsizetype column = 1; column < 7; ++column)
                    EXPECT_EQ(cells.at(row * 7 + column)->geometry().left(),
                        cells.at(row * 7 + column - 1)->geometry().right() + 1);
                EXPECT_EQ(cells.at(row * 7 + 6)->geometry().right(), grid->width() - 1);
            }
            EXPECT_LE(grid->mapTo(calendar, QPoint(0, cells.last()->geometry().bottom())).y(), calendar->height());
            save(QStringLiteral("calendar"));
            selectView(tasksID, planViewID);
            ASSERT_NE(board<CalendarBoardView>()->setupView(), nullptr);
            EXPECT_EQ(
                board<CalendarBoardView>()->setupView()->panel()->width(), CalendarSetupView::activeViewMaximumWidth);
            save(QStringLiteral("calendar-setup"));
            selectView(ideasID, ideasMonthViewID);
            ASSERT_NE(board<CalendarBoardView>()->setupView(), nullptr);
            save(QStringLiteral("calendar-setup-create"));

            for (const bool covers : { true, false }) {
                selectView(tasksID, cardsViewID);
                if (!covers) {
                    StoreContextAccess::changeActiveView(
                        *store, [](SheetView& view) { view.setGalleryCoverField(std::nullopt); });
                    ASSERT_TRUE(waitFor(
                        [&] {
                            auto* shown = board<GalleryView>();
                            return shown && !shown->cardGrid()->cards().isEmpty()
                                && !shown->cardGrid()->cards().first().coverValue.has_value();
                        },
                        5000));
                }
                auto* gallery = board<GalleryView>();
                ASSERT_NE(gallery, nullptr);
                GalleryCardGrid* cards = gallery->cardGrid();
                QList<QRect> shown;
                for (qsizetype index = 0; index < cards->cards().size(); ++index) {
                    const QRect card = cards->cardRect(index);
                    if (card.top() > cards->viewport()->height())
                        break;
                    EXPECT_GE(card.left(), GalleryCardGrid::inset);
                    EXPECT_LE(card.right(), cards->viewport()->width() - GalleryCardGrid::inset);
                    for (const QRect& other : shown)
                        EXPECT_FALSE(card.intersects(other)) << index;
                    shown.append(card);
                }
                EXPECT_GE(shown.size(), 6);
                save(covers ? QStringLiteral("gallery-covers") : QStringLiteral("gallery-plain"));
                if (!covers) {
                    StoreContextAccess::changeActiveView(
                        *store, [&](SheetView& view) { view.setGalleryCoverField(fieldIDs.at(boardNotesColumn - 1)); });
                }
            }
            window.reset();
        }
    }
}

} // namespace
} // namespace zavovoz::testing
