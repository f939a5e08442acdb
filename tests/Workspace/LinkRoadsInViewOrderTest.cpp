// Every road that sets a record's links, taken in a sorted and in a filtered view of a library
// project of 500 orders, reaches the record the row shows and no other: the picker opened
// from the cell and from its + control (the ticks it opens with, picking and unticking),
// typed names, pasted names, clearing, and the record form opened from a gallery card. Driven
// through the shown widgets; the project file is read with plain SQLite afterwards.
#include "GridKeysFixture.h"
#include "LinkedRecordPickerClicks.h"

#include "DesignSystem/SheetButton.h"
#include "Grid/GridHitRegions.h"
#include "Model/FieldOptions.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Views/StoreGridData.h"
#include "Store/Views/StoreViews.h"
#include "Workspace/Gallery/GalleryCardGrid.h"
#include "Workspace/Gallery/GalleryView.h"
#include "Workspace/Pickers/GridFieldPopoverViews.h"
#include "Workspace/Pickers/LinkedRecordPickerView.h"
#include "Workspace/RecordEditor/RecordEditorView.h"
#include "Workspace/RecordEditor/RecordFieldEditor.h"

#include <sqlite3.h>

#include <QAbstractButton>
#include <QListView>
#include <array>
#include <set>

namespace zavovoz::testing {
namespace {

constexpr qint64 orderCount = 500;
constexpr qint64 customerCount = 20;
enum OrdersColumn : qint64 { orderName = 1, orderStatus, orderCustomer };
enum CustomersColumn : qint64 { customerName = 1, customerOrders };

// One end of a stored link: a record's link field names the target record.
using LinkEdge = std::array<QString, 3>; // record, field, target
using LinkEdges = std::set<LinkEdge>;

// The views the roads are taken in: the orders by name from the last, and the open orders
// (every fifth) alone.
enum class ViewOrder { sorted, filtered };

QString orderTitle(qint64 number) { return QStringLiteral("Order %1").arg(number, 3, 10, QLatin1Char('0')); }
QString customerTitle(qint64 number) { return QStringLiteral("Customer %1").arg(number, 2, 10, QLatin1Char('0')); }
// Every odd order links one customer; even ones link none.
std::optional<qint64> customerOf(qint64 order)
{
    return order % 2 == 1 ? std::optional<qint64>((order - 1) % customerCount + 1) : std::nullopt;
}

class LinkRoadsInViewOrderTest : public GridKeysFixture, public ::testing::WithParamInterface<ViewOrder> {
protected:
    void SetUp() override
    {
        GridKeysFixture::SetUp();
        createShop();
        openProject(projectID);
        showGrid();
        grid().setConfirmationPresenter(presenter);
        grid().setFieldPopovers(std::make_shared<GridFieldPopoverViews>());
        showView(GetParam() == ViewOrder::sorted ? sortedViewID : openViewID);
    }

    void createShop()
    {
        SpreadsheetSheet customers;
        customers.setName(QStringLiteral("Customers"));
        customers.setUsesHeaderRow(true);
        customers.setColumnCountHint(2);
        customers.setFieldName(customerName, QStringLiteral("Name"));
        customers.setFieldName(customerOrders, QStringLiteral("Orders"));
        customers.mutableColumnTypes().insert(customerOrders, SheetColumnType::linkedRecord);
        for (qint64 number = 1; number <= customerCount; ++number)
            customers.mutableCells().insert(
                CellAddress(number + 1, customerName), Cell::fromRawValue(customerTitle(number)));
        customers.setRowCountHint(customerCount + 1);
        customers.ensureStableIdentifiers();

        SpreadsheetSheet orders;
        orders.setName(QStringLiteral("Orders"));
        orders.setUsesHeaderRow(true);
        orders.setColumnCountHint(3);
        orders.setFieldName(orderName, QStringLiteral("Name"));
        orders.setFieldName(orderStatus, QStringLiteral("Status"));
        orders.setFieldName(orderCustomer, QStringLiteral("Customer"));
        orders.mutableColumnTypes().insert(orderCustomer, SheetColumnType::linkedRecord);
        for (qint64 number = 1; number <= orderCount; ++number) {
            orders.mutableCells().insert(CellAddress(number + 1, orderName), Cell::fromRawValue(orderTitle(number)));
            orders.mutableCells().insert(CellAddress(number + 1, orderStatus),
                Cell::fromRawValue(number % 5 == 0 ? QStringLiteral("Open") : QStringLiteral("Closed")));
        }
        orders.setRowCountHint(orderCount + 1);
        orders.ensureStableIdentifiers();

        customerField = *orders.fieldID(orderCustomer);
        reverseField = *customers.fieldID(customerOrders);
        FieldOptions toCustomers;
        toCustomers.linkedRecord
            = LinkedRecordFieldOptions(customers.id(), reverseField, true, customers.fieldID(customerName));
        orders.mutableFieldOptions().insert(orderCustomer, toCustomers);
        FieldOptions toOrders;
        toOrders.linkedRecord = LinkedRecordFieldOptions(orders.id(), customerField, true, orders.fieldID(orderName));
        customers.mutableFieldOptions().insert(customerOrders, toOrders);

        SheetView all = SheetView::makeDefault();
        SheetView sorted = all;
        sorted.id = sortedViewID;
        sorted.name = QStringLiteral("Last first");
        sorted.isDefault = false;
        sorted.sorts = { ViewSortRule { QUuid::createUuid(), orderName, ViewSortDirection::descending } };
        SheetView open = all;
        open.id = openViewID;
        open.name = QStringLiteral("Open");
        open.isDefault = false;
        open.filters = { ViewFilterRule(QUuid::createUuid(), orderStatus, ViewFilterOperation::equals, "Open") };
        SheetView sortedCards = sorted;
        sortedCards.id = sortedCardsViewID;
        sortedCards.type = SheetViewType::gallery;
        SheetView openCards = open;
        openCards.id = openCardsViewID;
        openCards.type = SheetViewType::gallery;
        orders.setViews({ all, sorted, open, sortedCards, openCards });
        orders.setActiveViewID(all.id);

        QList<WorkbookRecordLink> links;
        for (qint64 number = 1; number <= orderCount; ++number) {
            orderIDs.append(*orders.recordID(number + 1));
            if (const std::optional<qint64> customer = customerOf(number))
                links.append({ orderIDs.last(), customerField, { *customers.recordID(*customer + 1) } });
        }
        for (qint64 number = 1; number <= customerCount; ++number)
            customerIDs.append(*customers.recordID(number + 1));
        projectID = repository->createProject(Workbook(1, QStringLiteral("Shop"), { orders, customers }, 0, {}, links));
    }

    void showView(const QUuid& viewID)
    {
        store->views().selectView(viewID);
        ASSERT_TRUE(waitFor([&] {
            const std::optional<TableDataWindow>& page = store->activeTableDataWindow();
            return page && page->tableID == store->workbook().activeSheet().id() && page->totalRowCount > 0;
        }));
        settle();
        grid().setFocus();
    }

    // The grid's own position of a display cell, as the grid hands it over.
    CellAddress gridCell(qint64 displayRow, qint64 displayColumn)
    {
        return grid().displayGeometry(grid().renderSnapshot()).actualPosition(displayRow, displayColumn);
    }
    // The order whose name the grid paints in the display row.
    QUuid shownOrder(qint64 displayRow)
    {
        const CellAddress cell = gridCell(displayRow, orderName);
        const QString name = store->gridData().displayValue(ViewCell(cell.row, cell.column));
        for (qint64 number = 1; number <= orderCount; ++number) {
            if (orderTitle(number) == name)
                return orderIDs.at(number - 1);
        }
        ADD_FAILURE() << "no order shown in row " << displayRow;
        return {};
    }
    // The first display row (from the top) that shows an order with a customer, or without.
    qint64 firstShownRow(bool linked)
    {
        for (qint64 displayRow = 1; displayRow <= 20; ++displayRow) {
            const qsizetype index = orderIDs.indexOf(shownOrder(displayRow));
            if (customerOf(index + 1).has_value() == linked)
                return displayRow;
        }
        ADD_FAILURE() << "no such row shown";
        return 1;
    }
    QString shownCustomerText(qint64 displayRow)
    {
        const CellAddress cell = gridCell(displayRow, orderCustomer);
        return store->gridData().displayValue(ViewCell(cell.row, cell.column));
    }
    void selectShown(qint64 displayRow, qint64 lastDisplayRow = 0)
    {
        click(cellCentre(displayRow, orderCustomer));
        if (lastDisplayRow > displayRow)
            click(cellCentre(lastDisplayRow, orderCustomer), Qt::ShiftModifier);
    }

    LinkedRecordPickerView* shownPicker() const
    {
        QWidget* popover = grid().popovers().popover();
        return popover && popover->isVisible() ? popover->findChild<LinkedRecordPickerView*>() : nullptr;
    }

    // Every live link of the project file, each with its other end through the inverse field,
    // named by the records' and fields' names.
    LinkEdges fileLinks()
    {
        EXPECT_TRUE(waitFor([&] { return !store->gridSession().bulkTableEditState().has_value(); }, 30000));
        const QString path = savedProjectFile(projectID);
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db,
                      "SELECT source_record_id, source_field_id, target_record_id, inverse_field_id FROM record_links "
                      "WHERE deleted_at IS NULL",
                      -1, &statement, nullptr),
            SQLITE_OK);
        LinkEdges edges;
        auto name = [&](int column) {
            const unsigned char* value = sqlite3_column_text(statement, column);
            return value ? nameOf(QUuid::fromString(QString::fromUtf8(reinterpret_cast<const char*>(value))))
                         : QString();
        };
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            edges.insert({ name(0), name(1), name(2) });
            if (!name(3).isEmpty())
                edges.insert({ name(2), name(3), name(0) });
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return edges;
    }
    QString nameOf(const QUuid& id) const
    {
        if (id == customerField)
            return QStringLiteral("Customer");
        if (id == reverseField)
            return QStringLiteral("Orders");
        if (const qsizetype order = orderIDs.indexOf(id); order >= 0)
            return orderTitle(order + 1);
        if (const qsizetype customer = customerIDs.indexOf(id); customer >= 0)
            return customerTitle(customer + 1);
        return id.toString();
    }
    // The file holds exactly the expected links; what differs is named.
    void expectFileLinks(const LinkEdges& expected)
    {
        const LinkEdges stored = fileLinks();
        QStringList missing;
        QStringList extra;
        for (const LinkEdge& edge : expected) {
            if (!stored.count(edge))
                missing.append(edge[0] + " " + edge[1] + " -> " + edge[2]);
        }
        for (const LinkEdge& edge : stored) {
            if (!expected.count(edge))
                extra.append(edge[0] + " " + edge[1] + " -> " + edge[2]);
        }
        EXPECT_TRUE(missing.isEmpty() && extra.isEmpty())
            << "missing: " << missing.join(", ").toStdString() << "\nnot expected: " << extra.join(", ").toStdString();
    }
    // The order links the customer, and the customer's reverse field the order.
    LinkEdges link(const QUuid& order, qint64 customer) const
    {
        return { { nameOf(order), QStringLiteral("Customer"), customerTitle(customer) },
            { customerTitle(customer), QStringLiteral("Orders"), nameOf(order) } };
    }
    LinkEdges currentLinksOf(const LinkEdges& edges, const QUuid& order) const
    {
        LinkEdges of;
        const QString name = nameOf(order);
        for (const LinkEdge& edge : edges) {
            if (edge[0] == name || edge[2] == name)
                of.insert(edge);
        }
        return of;
    }
    static LinkEdges without(LinkEdges edges, const LinkEdges& gone)
    {
        for (const LinkEdge& edge : gone)
            edges.erase(edge);
        return edges;
    }
    static LinkEdges with(LinkEdges edges, const LinkEdges& added)
    {
        edges.insert(added.cbegin(), added.cend());
        return edges;
    }
    qint64 customerNumber(const QUuid& order) const { return *customerOf(orderIDs.indexOf(order) + 1); }

    const QUuid sortedViewID = QUuid::createUuid();
    const QUuid openViewID = QUuid::createUuid();
    const QUuid sortedCardsViewID = QUuid::createUuid();
    const QUuid openCardsViewID = QUuid::createUuid();
    QUuid projectID;
    QUuid customerField;
    QUuid reverseField;
    QList<QUuid> orderIDs;
    QList<QUuid> customerIDs;
};

TEST_P(LinkRoadsInViewOrderTest, ThePickerOfAShownCellTicksPicksAndUnticksThatRecord)
{
    const LinkEdges before = fileLinks();
    const qint64 row = firstShownRow(true);
    const QUuid order = shownOrder(row);
    const qint64 linked = customerNumber(order);
    selectShown(row);
    key(Qt::Key_Return);
    LinkedRecordPickerView* picker = shownPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->selectedIDs(), QList<QUuid> { customerIDs.at(linked - 1) });

    const qint64 picked = linked % customerCount + 1;
    clickPickerRow(picker, customerTitle(picked));
    clickPickerRow(picker, customerTitle(linked));
    expectFileLinks(with(without(before, link(order, linked)), link(order, picked)));
    settle();
    EXPECT_EQ(shownOrder(row), order);
    EXPECT_EQ(shownCustomerText(row), customerTitle(picked));
}

TEST_P(LinkRoadsInViewOrderTest, ThePlusControlOfAShownEmptyCellLinksThatRecord)
{
    const LinkEdges before = fileLinks();
    const qint64 row = firstShownRow(false);
    const QUuid order = shownOrder(row);
    selectShown(row);
    const QRectF cell = grid().displayGeometry(grid().renderSnapshot()).cellRect(row, orderCustomer);
    click(GridHitRegions::linkedRecordAddControlRect(cell).center());
    LinkedRecordPickerView* picker = shownPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->selectedIDs().isEmpty());
    clickPickerRow(picker, customerTitle(7));
    expectFileLinks(with(before, link(order, 7)));
}

TEST_P(LinkRoadsInViewOrderTest, TypedNamesLinkTheShownRecord)
{
    const LinkEdges before = fileLinks();
    const qint64 row = firstShownRow(true);
    const QUuid order = shownOrder(row);
    const qint64 linked = customerNumber(order);
    const CellAddress cell = gridCell(row, orderCustomer);
    store->editing().setCellValue(customerTitle(8), ViewCell(cell));
    expectFileLinks(with(without(before, link(order, linked)), link(order, 8)));
    settle();
    // The selection stays on the cell the grid shows, once the rows are read again.
    ASSERT_TRUE(waitFor([&] { return store->activeTableDataWindow().has_value(); }));
    EXPECT_EQ(store->selectedCell(), ViewCell(cell));
}

TEST_P(LinkRoadsInViewOrderTest, PastedNamesLinkTheShownRecords)
{
    const LinkEdges before = fileLinks();
    // One cell is linked at once; two go through the table edit engine.
    const qint64 row = firstShownRow(false);
    const QUuid first = shownOrder(row);
    const QUuid second = shownOrder(row + 1);
    selectShown(row);
    clipboard->copyElsewhere(customerTitle(9));
    key(Qt::Key_V, Qt::ControlModifier);
    LinkEdges expected = with(before, link(first, 9));
    expectFileLinks(expected);

    selectShown(row);
    clipboard->copyElsewhere(customerTitle(10) + QStringLiteral("\n") + customerTitle(11));
    key(Qt::Key_V, Qt::ControlModifier);
    expected = without(expected, currentLinksOf(expected, first));
    expected = without(expected, currentLinksOf(expected, second));
    expectFileLinks(with(with(expected, link(first, 10)), link(second, 11)));
}

TEST_P(LinkRoadsInViewOrderTest, ClearingShownCellsEmptiesThoseRecords)
{
    const LinkEdges before = fileLinks();
    const qint64 row = firstShownRow(true);
    const QUuid first = shownOrder(row);
    selectShown(row);
    key(Qt::Key_Delete);
    LinkEdges expected = without(before, currentLinksOf(before, first));
    expectFileLinks(expected);

    // A range of two: the engine's clear.
    const QUuid second = shownOrder(row + 1);
    const QUuid third = shownOrder(row + 2);
    selectShown(row + 1, row + 2);
    key(Qt::Key_Delete);
    expected = without(expected, currentLinksOf(expected, second));
    expectFileLinks(without(expected, currentLinksOf(expected, third)));
}

TEST_P(LinkRoadsInViewOrderTest, TheRecordFormOfAShownCardLinksThatRecord)
{
    const LinkEdges before = fileLinks();
    closeGrid();
    store->views().selectView(GetParam() == ViewOrder::sorted ? sortedCardsViewID : openCardsViewID);
    std::optional<RecordEditorMode> opened;
    GalleryView gallery(
        *store, [&](const RecordEditorMode& mode) { opened = mode; }, GalleryGridColumns {});
    gallery.resize(1180, 760);
    gallery.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
    GalleryCardGrid* cards = gallery.cardGrid();
    ASSERT_TRUE(waitFor([&] { return cards->cards().size() > 2; }));
    const qsizetype index = 1;
    const QUuid order = cards->cards().at(index).id;
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->cardRect(index).center());
    ASSERT_TRUE(opened.has_value());
    ASSERT_EQ(opened->recordID(), order);

    RecordEditorView form(*store, *opened, [] {});
    form.resize(RecordEditorView::formWidth, RecordEditorView::formHeight);
    form.show();
    RecordFieldEditor* field = form.row(customerField);
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field->linkBox(), Qt::LeftButton);
    ASSERT_NE(form.linkPicker(), nullptr);
    auto* picker = form.linkPicker()->findChild<LinkedRecordPickerView*>();
    ASSERT_NE(picker, nullptr);
    clickPickerRow(picker, customerTitle(12));
    QTest::keyClick(form.linkPicker(), Qt::Key_Escape);
    QTest::mouseClick(form.saveButton(), Qt::LeftButton);
    expectFileLinks(with(before, link(order, 12)));
}

INSTANTIATE_TEST_SUITE_P(Views, LinkRoadsInViewOrderTest, ::testing::Values(ViewOrder::sorted, ViewOrder::filtered),
    [](const ::testing::TestParamInfo<ViewOrder>& info) {
        return info.param == ViewOrder::sorted ? std::string("Sorted") : std::string("Filtered");
    });

} // namespace
} // namespace zavovoz::testing
