// The kanban board on a real store with an open project file, driven by pointer events: cards
// dragged as their record's id or moved from their menu change the record's status cell and
// column, dropped text moves the record it names, cards and add buttons ask for the record
// sheet, the setup panel and the view bar's sheet group a board, and hidden columns come back
// from the header.
#include "KanbanFixture.h"

#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/EasedProgress.h"
#include "DesignSystem/Rows/SheetChoiceRow.h"
#include "DesignSystem/SheetButton.h"
#include "Store/Views/StoreGridData.h"
#include "Store/Views/StoreKanban.h"
#include "TestSupport/QueuedWork.h"
#include "TestSupport/StoreContextAccess.h"
#include "Workspace/Kanban/KanbanBoardHeader.h"
#include "Workspace/Kanban/KanbanBoardView.h"
#include "Workspace/Kanban/KanbanCardList.h"
#include "Workspace/Kanban/KanbanColumnView.h"
#include "Workspace/Kanban/KanbanRecordSheet.h"
#include "Workspace/Kanban/KanbanSetupView.h"
#include "Workspace/RecordEditor/RecordEditorMode.h"
#include "Workspace/TablesDetailColumn.h"
#include "Workspace/ViewBar/ViewBarChips.h"
#include "Workspace/ViewBar/ViewControlBarView.h"
#include "Workspace/ViewBar/ViewOptionsPopover.h"
#include "Workspace/ZavovozNavigationCoordinator.h"
#include "Workspace/ZavovozViewRouter.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace zavovoz::testing {
namespace {

class KanbanBoardTest : public KanbanFixture {
protected:
    void TearDown() override
    {
        column.reset();
        KanbanFixture::TearDown();
    }

    void open(const QList<Task>& list)
    {
        openProject(createTasks(list));
        navigation.setStore(store.get());
        navigation.syncWithStore(*store);
    }
    void show(const QSize& size = QSize(1100, 640))
    {
        column = std::make_unique<TablesDetailColumn>(*store, navigation, [](const RecordEditorMode&) {});
        column->setOpenKanbanRecordSheet([this](const KanbanRecordSheet& sheet) { sheets.append(sheet); });
        column->resize(size);
        column->show();
        QApplication::setActiveWindow(column.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(column.get()));
    }
    KanbanBoardView* board() const { return qobject_cast<KanbanBoardView*>(column->router()->content()); }
    KanbanColumnView* columnTitled(const QString& title) const
    {
        for (KanbanColumnView* view : board()->columns()) {
            if (view->column().title == title)
                return view;
        }
        return nullptr;
    }
    QStringList cardsIn(const QString& title) const
    {
        QStringList names;
        if (KanbanColumnView* view = columnTitled(title)) {
            for (const KanbanCard& card : view->cardList()->cards())
                names.append(card.title);
        }
        return names;
    }
    // The centre of a card in its list's viewport.
    QPoint cardCentre(const QString& columnTitle, const QString& card) const
    {
        KanbanCardList* list = columnTitled(columnTitle)->cardList();
        for (qsizetype index = 0; index < list->cards().size(); ++index) {
            if (list->cards().at(index).title == card)
                return list->cardRect(index)->center();
        }
        ADD_FAILURE() << "no card " << card.toStdString();
        return {};
    }
    QString statusOf(const QString& task) const { return tasks().rawValue(rowOf(task), status); }

    ZavovozNavigationCoordinator navigation;
    std::unique_ptr<TablesDetailColumn> column;
    QList<KanbanRecordSheet> sheets;
};

TEST_F(KanbanBoardTest, ACardIsDraggedAsItsRecordIdAndADropOnAnotherColumnMovesItThere)
{
    open({ { "Write", "To do" }, { "Test", "To do" }, { "Ship", "Done" } });
    // Narrow enough that "Done" is partly out of view, so a drag at the edge scrolls to it.
    show(QSize(720, 640));
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(cardsIn("To do"), (QStringList { "Write", "Test" }));

    // The starter plays the platform's part: it carries the drag's data over "Done" and drops it.
    QString draggedText;
    int scrolledTo = -1;
    board()->setDragStarter([&](QDrag& drag) {
        draggedText = drag.mimeData()->text();
        EXPECT_EQ(drag.mimeData()->formats(), QStringList { "text/plain" });
        KanbanColumnView* done = columnTitled("Done");
        QWidget* area = board()->columnArea()->viewport();
        const QPoint edge = done->mapFrom(area, QPoint(area->width() - 10, 200));
        QDragEnterEvent enter(edge, drag.supportedActions(), drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(done, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(edge, drag.supportedActions(), drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(done, &move);
        scrolledTo = board()->columnArea()->horizontalScrollBar()->value();
        EXPECT_TRUE(columnTitled("Done")->isDropTargeted());
        EXPECT_FALSE(columnTitled("To do")->isDropTargeted());
        QDropEvent dropped(QPointF(edge), drag.supportedActions(), drag.mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(done, &dropped);
        return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
    });
    QWidget* source = columnTitled("To do")->cardList()->viewport();
    const QPoint start = cardCentre("To do", "Write");
    QTest::mousePress(source, Qt::LeftButton, {}, start);
    QTest::mouseMove(source, start + QPoint(QApplication::startDragDistance() + 1, 0));
    QTest::mouseRelease(source, Qt::LeftButton, {}, start + QPoint(QApplication::startDragDistance() + 1, 0));
    EXPECT_EQ(draggedText, UuidText::format(recordOf("Write")));
    EXPECT_EQ(scrolledTo, 24);

    ASSERT_TRUE(waitFor([&] { return statusOf("Write") == QLatin1String("Done"); }, 5000));
    EXPECT_EQ(store->statusText(), QStringLiteral("Moved card to Done"));
    ASSERT_TRUE(waitFor(
        [&] {
            return cardsIn("Done") == QStringList({ "Write", "Ship" });
        },
        5000))
        << cardsIn("Done").join(',').toStdString();
    EXPECT_EQ(cardsIn("To do"), QStringList { "Test" });
    EXPECT_FALSE(columnTitled("Done")->isDropTargeted());
    // A press that does not travel is a click: it asks for the card's record, moving nothing.
    QWidget* target = columnTitled("Done")->cardList()->viewport();
    QTest::mouseClick(target, Qt::LeftButton, {}, cardCentre("Done", "Write"));
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets.first(), KanbanRecordSheet::edit(recordOf("Write")));
    EXPECT_EQ(statusOf("Write"), QStringLiteral("Done"));
}

// A lone '&' in a field or option name would be taken for a mnemonic and vanish from the item.
TEST_F(KanbanBoardTest, NamesWithAnAmpersandAreShownAsWrittenInTheBoardMenus)
{
    openProject(createTasks({ { "Write", "Q&A" } }, { QStringLiteral("Q&A"), QStringLiteral("R&D") }));
    navigation.setStore(store.get());
    navigation.syncWithStore(*store);
    store->views().renameColumn(status, QStringLiteral("Stage & step"));
    show();
    ASSERT_TRUE(waitFor([&] { return board() && columnTitled(QStringLiteral("Q&A")) != nullptr; }, 5000));
    const auto shownTitles = [](QMenu* menu) {
        QStringList titles;
        for (QAction* action : menu->actions()) {
            EXPECT_TRUE(action->shortcut().isEmpty());
            titles.append(action->iconText());
        }
        return titles;
    };
    KanbanCardList* list = columnTitled(QStringLiteral("Q&A"))->cardList();
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, KanbanCardLayout::moveButtonRect(*list->cardRect(0)).center());
    ASSERT_NE(list->moveMenu(), nullptr);
    EXPECT_EQ(shownTitles(list->moveMenu()), (QStringList { "Q&A", "R&D" })) << "move menu";
    list->moveMenu()->close();

    KanbanBoardHeader* header = board()->header();
    header->openGroupMenu();
    ASSERT_NE(header->openMenu(), nullptr);
    EXPECT_EQ(shownTitles(header->openMenu()), QStringList { "Stage & step" }) << "group menu";
    // The chosen field is marked by the check in place of the type's symbol, not by a check box.
    QAction* chosen = header->openMenu()->actions().first();
    EXPECT_FALSE(chosen->isCheckable());
    EXPECT_EQ(chosen->icon().pixmap(16).toImage(), menuSymbolIcon(u"checkmark").pixmap(16).toImage());
    header->openMenu()->close();

    const QUuid option = *columnTitled(QStringLiteral("R&D"))->column().optionID;
    store->kanban().updateActiveKanbanView([&](SheetView& view) { view.kanban.hiddenOptionIDs = { option }; });
    ASSERT_TRUE(waitFor([&] { return columnTitled(QStringLiteral("R&D")) == nullptr; }, 5000));
    header->openHiddenMenu();
    ASSERT_NE(header->openMenu(), nullptr);
    EXPECT_EQ(shownTitles(header->openMenu()), QStringList { "R&D" }) << "hidden-column menu";
}

TEST_F(KanbanBoardTest, TheMoveMenuAndDroppedTextMoveTheRecordTheyName)
{
    open({ { "Write", "To do" }, { "Test", "In progress" } });
    show();
    // The menu lists every shown column, the card's own included.
    KanbanCardList* list = columnTitled("To do")->cardList();
    const QRect card = *list->cardRect(0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, KanbanCardLayout::moveButtonRect(card).center());
    ASSERT_NE(list->moveMenu(), nullptr);
    QStringList entries;
    for (QAction* action : list->moveMenu()->actions())
        entries.append(action->text());
    EXPECT_EQ(entries, (QStringList { "To do", "In progress", "Done" }));
    list->moveMenu()->actions().at(1)->trigger();
    ASSERT_TRUE(waitFor([&] { return statusOf("Write") == QLatin1String("In progress"); }, 5000));
    EXPECT_EQ(store->statusText(), QStringLiteral("Moved card to In progress"));
    EXPECT_TRUE(sheets.isEmpty());

    // Dropped as another program would drop text: no drag of this board behind it.
    struct Drop {
        const char* what;
        QString text;
        QString statusAfter;
        QString statusText;
    };
    const QString test = UuidText::format(recordOf("Test"));
    const QList<Drop> drops = {
        { "an id that names no record", UuidText::format(QUuid::createUuid()), "In progress", "" },
        { "text that is no id", QStringLiteral("Test"), "In progress", "" },
        { "the record's id, padded", QStringLiteral("  ") + test + QStringLiteral("\n"), "Done", "Moved card to Done" },
        // On the column it is already in: the same value is written and reported again.
        { "the record's id in lower case, padded", QStringLiteral("  ") + test.toLower() + QStringLiteral("\n"), "Done",
            "Moved card to Done" },
    };
    for (const Drop& drop : drops) {
        store->setStatusText({});
        KanbanColumnView* done = columnTitled("Done");
        QMimeData data;
        data.setText(drop.text);
        QDragEnterEvent enter(QPoint(20, 60), Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(done, &enter);
        EXPECT_TRUE(done->isDropTargeted()) << drop.what;
        QDropEvent dropped(QPointF(20, 60), Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(done, &dropped);
        EXPECT_FALSE(done->isDropTargeted()) << drop.what;
        // The board moves a dropped card once the drop's event is over.
        ASSERT_TRUE(runQueuedWork()) << drop.what;
        EXPECT_EQ(statusOf("Test"), drop.statusAfter) << drop.what;
        EXPECT_EQ(store->statusText(), drop.statusText) << drop.what;
    }
    ASSERT_TRUE(waitFor([&] { return cardsIn("Done") == QStringList { "Test" }; }, 5000));
}

TEST_F(KanbanBoardTest, TheMoveButtonEasesItsHoverInAndOut)
{
    open({ { "Write", "To do" }, { "Test", "To do" } });
    show();
    KanbanCardList* list = columnTitled("To do")->cardList();
    const QRect first = *list->cardRect(0);
    EasedProgress* ease = list->moveHoverEase();
    for (const bool entering : { true, false }) {
        SCOPED_TRACE(entering ? "entering" : "leaving");
        QTest::mouseMove(list->viewport(),
            entering ? KanbanCardLayout::moveButtonRect(first).center() : first.bottomLeft() + QPoint(8, -4));
        EXPECT_EQ(list->isMoveHovered(), entering);
        ASSERT_TRUE(ease->isRunning());
        QAbstractAnimation* clock = ease->timeline();
        clock->pause();
        EXPECT_EQ(clock->duration(), 120);
        clock->setCurrentTime(60);
        const qreal eased = DesignTokens::hoverAnimation.valueAt(0.5);
        EXPECT_NEAR(list->moveHoverProgress(0), entering ? eased : 1 - eased, 1e-6);
        EXPECT_EQ(list->moveHoverProgress(1), 0);
        clock->setCurrentTime(120);
        EXPECT_EQ(list->moveHoverProgress(0), entering ? 1 : 0);
    }
}

TEST_F(KanbanBoardTest, ACardIsAsTallAsItsTitleAndFieldRowsWithTheirSpacing)
{
    open({ { "Write", "To do" } });
    show();
    KanbanCardList* list = columnTitled("To do")->cardList();
    ASSERT_EQ(list->cards().size(), 1);
    const KanbanCard& card = list->cards().first();
    const int title = QFontMetrics(DesignTokens::bodyMediumFont.font()).lineSpacing();
    const int name = QFontMetrics(DesignTokens::captionMediumFont.font()).lineSpacing();
    const int value = QFontMetrics(DesignTokens::bodyFont.font()).lineSpacing();
    // Inset 12 around, 8 between the title and each field, 4 between a field's name and value.
    EXPECT_EQ(list->cardRect(0)->height(), 12 + title + int(card.fields.size()) * (8 + name + 4 + value) + 12);
}

TEST_F(KanbanBoardTest, AddRecordAsksForTheSheetOfItsColumnAndHiddenColumnsComeBackFromTheHeader)
{
    open({ { "Write", "To do" }, { "Ship", "Done" } });
    show();
    KanbanColumnView* done = columnTitled("Done");
    QTest::mouseClick(done->cardList()->addRecordButton(), Qt::LeftButton);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets.first().kind(), KanbanRecordSheet::Kind::create);
    EXPECT_EQ(sheets.first().column().id, done->column().id);
    EXPECT_EQ(sheets.first().identityText(), QStringLiteral("create-") + done->column().id);

    const QUuid doneOption = *done->column().optionID;
    store->kanban().updateActiveKanbanView([&](SheetView& view) { view.kanban.hiddenOptionIDs = { doneOption }; });
    ASSERT_TRUE(waitFor([&] { return columnTitled("Done") == nullptr; }, 5000));
    KanbanBoardHeader* header = board()->header();
    ASSERT_FALSE(header->hiddenButton()->isHidden());
    QTest::mouseClick(header->hiddenButton(), Qt::LeftButton);
    ASSERT_NE(header->openMenu(), nullptr);
    ASSERT_EQ(header->openMenu()->actions().size(), 1);
    EXPECT_EQ(header->openMenu()->actions().first()->text(), QStringLiteral("Done"));
    header->openMenu()->actions().first()->trigger();
    EXPECT_EQ(store->statusText(), QStringLiteral("Showed column"));
    EXPECT_TRUE(store->isDirty());
    ASSERT_TRUE(waitFor([&] { return cardsIn("Done") == QStringList { "Ship" }; }, 5000));
    EXPECT_TRUE(header->hiddenButton()->isHidden());
}

TEST_F(KanbanBoardTest, TheSetupPanelGroupsABoardByAFieldOrMakesAStatusField)
{
    struct Case {
        const char* what;
        bool statusIsSelect;
        QStringList rows;
        QStringList columns;
    };
    const QList<Case> cases = {
        { "a single-select field to choose", true, { "Status" }, { "To do", "In progress", "Done" } },
        // The new field is empty: every record is in the column of records without a status.
        { "no single-select field", false, { "Create a new Single select field" },
            { "To do", "In progress", "Done", "No Status" } },
    };
    for (const Case& c : cases) {
        openProject(createTasks({ { "Write", "To do" } }));
        Workbook edited = store->workbook();
        SpreadsheetSheet table = edited.activeSheet();
        table.mutableActiveView()->kanban.groupFieldID.reset();
        if (!c.statusIsSelect)
            table.mutableColumnTypes().insert(status, SheetColumnType::text);
        edited.setActiveSheet(table);
        storeContext(*store).setWorkbook(edited);
        navigation.setStore(store.get());
        navigation.syncWithStore(*store);
        show();
        KanbanSetupView* setup = board()->setupView();
        ASSERT_NE(setup, nullptr) << c.what;
        EXPECT_EQ(setup->cancelButton(), nullptr) << c.what;
        QStringList rows;
        for (SheetChoiceRow* row : setup->rows())
            rows.append(row->content().title);
        EXPECT_EQ(rows, c.rows) << c.what;
        QTest::mouseClick(setup->rows().first(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return board()->setupView() == nullptr && !board()->columns().isEmpty(); }, 5000))
            << c.what;
        QStringList titles;
        for (KanbanColumnView* view : board()->columns())
            titles.append(view->column().title);
        EXPECT_EQ(titles, c.columns) << c.what;
        const KanbanBoard& grouped = store->kanban().kanbanBoard();
        EXPECT_EQ(grouped.groupFieldName, QStringLiteral("Status")) << c.what;
        column.reset();
    }
    // The made field is the table's last, and "Write" kept its text in the old column.
    EXPECT_EQ(tasks().columnType(status), SheetColumnType::text);
    EXPECT_EQ(store->statusText(), QStringLiteral("Added Status field"));
}

TEST_F(KanbanBoardTest, TheViewBarAddsAKanbanViewThroughItsSetupSheet)
{
    open({ { "Write", "To do" } });
    navigation.selectView(store->workbook().activeSheet().views().first().id);
    show();
    ViewControlBarView* bar = column->viewControlBar();
    const auto openSheet = [&] {
        QTest::mouseClick(bar->addViewChip(), Qt::LeftButton, {}, bar->addViewChip()->rect().center());
        auto* list = qobject_cast<ViewOptionsPopover*>(bar->popoverContent());
        EXPECT_NE(list, nullptr);
        QList<ViewCreationOptionRow*> rows
            = list ? list->findChildren<ViewCreationOptionRow*>() : QList<ViewCreationOptionRow*> {};
        EXPECT_EQ(rows.size(), 4);
        for (ViewCreationOptionRow* row : rows) {
            if (row->type() == SheetViewType::kanban)
                QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        }
        return bar->kanbanSetupSheet();
    };
    const qsizetype views = tasks().views().size();
    QDialog* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    auto* setup = sheet->findChild<KanbanSetupView*>();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->mode(), KanbanSetupView::Mode::newView);
    QTest::mouseClick(setup->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(bar->kanbanSetupSheet(), nullptr);
    EXPECT_EQ(tasks().views().size(), views);

    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    setup = sheet->findChild<KanbanSetupView*>();
    QTest::mouseClick(setup->rows().first(), Qt::LeftButton);
    EXPECT_EQ(bar->kanbanSetupSheet(), nullptr);
    ASSERT_EQ(tasks().views().size(), views + 1);
    EXPECT_EQ(tasks().activeView().type, SheetViewType::kanban);
    EXPECT_EQ(tasks().activeView().kanban.groupFieldID, fieldID(status));
    EXPECT_EQ(store->statusText(), QStringLiteral("Created ") + tasks().activeView().name);
}

TEST_F(KanbanBoardTest, TheFilterPopoverMarksTheStoreWhileItIsOnScreen)
{
    open({ { "Write", "To do" } });
    show();
    ViewControlBarView* bar = column->viewControlBar();
    EXPECT_FALSE(store->gridData().isFilterEditorPresented());
    QTest::mouseClick(bar->filterChip(), Qt::LeftButton, {}, bar->filterChip()->rect().center());
    ASSERT_TRUE(bar->openPopover().has_value());
    EXPECT_TRUE(store->gridData().isFilterEditorPresented());
    QTest::mouseClick(bar->filterChip(), Qt::LeftButton, {}, bar->filterChip()->rect().center());
    EXPECT_TRUE(waitFor([&] { return !store->gridData().isFilterEditorPresented(); }, 5000));
}

} // namespace
} // namespace zavovoz::testing
