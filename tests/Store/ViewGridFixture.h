#pragma once
// A store showing one table made by the test, with the view edits and loaded row windows the
// grid tests put in place of the database where the rows' source does not matter.

#include "StoreFixture.h"

#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "TestSupport/StoreContextAccess.h"

#include <functional>
#include <utility>

namespace zavovoz::testing {

class ViewGridFixture : public StoreFixture {
protected:
    // One table with `columns` columns, a header row when asked, and the given texts by address.
    static SpreadsheetSheet table(
        const QList<std::pair<CellAddress, QString>>& texts, bool header = true, qint64 columns = 3, qint64 rows = 32)
    {
        SpreadsheetSheet::CellMap cells;
        for (const auto& [address, text] : texts)
            cells.insert(address, Cell::fromRawValue(text));
        const SheetView view = SheetView::makeDefault();
        return SpreadsheetSheet(QUuid::createUuid(), QStringLiteral("Items"), cells, rows, columns, {}, {}, {}, {}, {},
            header, { view }, view.id);
    }

    void show(const SpreadsheetSheet& sheet)
    {
        storeContext(*store).setWorkbook(Workbook(1, QStringLiteral("Book"), { sheet }, 0, {}, {}));
        storeContext(*store).setHasActiveDocument(true);
    }

    // Changes the active view the way a view edit publishes it.
    void editView(const std::function<void(SheetView&)>& change)
    {
        Workbook workbook = store->workbook();
        SpreadsheetSheet sheet = workbook.activeSheet();
        for (SheetView& view : sheet.mutableViews()) {
            if (view.id == sheet.activeViewID())
                change(view);
        }
        workbook.setActiveSheet(sheet);
        storeContext(*store).setWorkbook(workbook);
        storeContext(*store).setHasActiveDocument(true);
    }

    // A loaded window of the active table: records at the given places of the view's order,
    // a text in column 1 for each place listed in `withData`.
    void load(qint64 total, qint64 offset, qint64 count, const QSet<qint64>& withData)
    {
        const SpreadsheetSheet sheet = store->workbook().activeSheet();
        TableDataWindow window;
        window.tableID = sheet.id();
        window.totalRowCount = total;
        window.offset = offset;
        for (qint64 index = offset; index < offset + count; ++index) {
            TableDataRow row { QUuid::createUuid(), index, double(index), {} };
            if (withData.contains(index))
                row.cellsByFieldID.insert(
                    sheet.fieldIDs().first(), Cell::fromRawValue(QStringLiteral("R%1").arg(index)));
            window.rows.append(row);
        }
        storeContext(*store).setActiveTableDataWindow(window);
        storeContext(*store).refreshVisibleGridData();
    }

    const VisibleGridCache& grid() { return store->visibleGrid().visibleGridCache(); }

    static QList<qint64> range(qint64 first, qint64 last)
    {
        QList<qint64> numbers;
        for (qint64 n = first; n <= last; ++n)
            numbers.append(n);
        return numbers;
    }
};

} // namespace zavovoz::testing
