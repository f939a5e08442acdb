#include "StoreFixture.h"

#include "Store/Views/StoreViews.h"
#include "TestSupport/StoreContextAccess.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

using Op = ViewFilterOperation;

// Title, Status, Owner with a header row; row 2 holds a record, row 3 a blank Owner text,
// rows 4 and 5 nothing.
SpreadsheetSheet tasks(const QList<ViewFilterRule>& filters)
{
    SpreadsheetSheet table;
    table.setUsesHeaderRow(true);
    table.setColumnCountHint(3);
    table.setRowCountHint(5);
    table.setCells({ { CellAddress(1, 1), Cell::fromRawValue("Title") },
        { CellAddress(1, 2), Cell::fromRawValue("Status") }, { CellAddress(1, 3), Cell::fromRawValue("Owner") },
        { CellAddress(2, 1), Cell::fromRawValue("Write") }, { CellAddress(3, 3), Cell::fromRawValue("  ") } });
    table.ensureStableIdentifiers();
    SheetView view = table.activeView();
    view.filters = filters;
    table.setViews({ view });
    table.setActiveViewID(view.id);
    return table;
}

ViewFilterRule rule(qint64 column, Op operation, const char* value)
{
    return ViewFilterRule(QUuid::createUuid(), column, operation, QString::fromUtf8(value));
}

class FilterPrefill : public StoreFixture { };

} // namespace

TEST_F(FilterPrefill, FillsOnlyEmptyCellsOfNewRecordsFromEqualsFilters)
{
    struct Case {
        const char* name;
        QList<ViewFilterRule> filters;
        qint64 row;
        qint64 editedColumn;
        QMap<CellAddress, QString> filled;
    };
    const Case cases[] = {
        { "equals fills", { rule(2, Op::equals, " Done ") }, 4, 1, { { CellAddress(4, 2), "Done" } } },
        { "a row with data", { rule(2, Op::equals, "Done") }, 2, 3, {} },
        { "the header row", { rule(2, Op::equals, "Done") }, 1, 1, {} },
        { "contains fills nothing", { rule(2, Op::contains, "Done") }, 4, 1, {} },
        { "not the edited column", { rule(1, Op::equals, "Done") }, 4, 1, {} },
        { "the first of two on one column", { rule(2, Op::equals, "Done"), rule(2, Op::equals, "Open") }, 5, 1,
            { { CellAddress(5, 2), "Done" } } },
        // A blank row whose cell holds white space: that cell keeps it, the others fill.
        { "raw text not empty", { rule(3, Op::equals, "Ann"), rule(2, Op::equals, "Done") }, 3, 1,
            { { CellAddress(3, 2), "Done" } } },
    };
    for (const Case& c : cases) {
        SpreadsheetSheet table = tasks(c.filters);
        storeContext(*store).setWorkbook(Workbook(1, "Work", { table }, 0, {}, {}));
        const SpreadsheetSheet before = table;
        const CellEditValues::Snapshots snapshots = store->views().prefillFilterValues(c.row, c.editedColumn, table);
        QMap<CellAddress, QString> filled;
        for (auto it = snapshots.after.cbegin(); it != snapshots.after.cend(); ++it) {
            filled.insert(it.key(), it.value().value ? it.value().value->rawValue : QString());
            EXPECT_EQ(table.cells().value(it.key()), *it.value().value) << c.name;
            EXPECT_EQ(snapshots.before.value(it.key()).value,
                before.cells().contains(it.key()) ? std::optional<Cell>(before.cells().value(it.key())) : std::nullopt)
                << c.name;
        }
        EXPECT_EQ(filled, c.filled) << c.name;
        const QList<CellAddress> beforeKeys = snapshots.before.keys();
        const QList<CellAddress> afterKeys = snapshots.after.keys();
        EXPECT_EQ(QSet<CellAddress>(beforeKeys.begin(), beforeKeys.end()),
            QSet<CellAddress>(afterKeys.begin(), afterKeys.end()))
            << c.name;
        EXPECT_EQ(table.cells().size(), before.cells().size() + c.filled.size()) << c.name;
    }
}
