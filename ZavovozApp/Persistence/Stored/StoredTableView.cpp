#include "Persistence/Stored/StoredTableView.h"

#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/StoredColumnReaders.h"

namespace zavovoz {

StoredTableView StoredTableView::fromRow(const SqliteRow& row)
{
    StoredTableView view;
    view.id = StoredColumnReaders::requiredUuid(row, 0);
    view.tableID = StoredColumnReaders::requiredUuid(row, 1);
    view.name = row.text(2);
    view.viewType = row.text(3);
    view.orderIndex = RowReaders::rowDouble(row, 4);
    view.filtersJSON = StoredColumnReaders::optionalText(row, 5);
    view.sortsJSON = StoredColumnReaders::optionalText(row, 6);
    view.hiddenFieldIDsJSON = StoredColumnReaders::optionalText(row, 7);
    view.fieldOrderJSON = StoredColumnReaders::optionalText(row, 8);
    view.fieldWidthsJSON = StoredColumnReaders::optionalText(row, 9);
    view.optionsJSON = StoredColumnReaders::optionalText(row, 10);
    view.searchText = row.text(11);
    view.frozenColumnCount = RowReaders::rowInt(row, 12);
    view.rowDensity = RowReaders::rowDouble(row, 13);
    view.isDefault = RowReaders::rowInt(row, 14) != 0;
    view.createdAt = RowReaders::rowDate(row, 15);
    view.updatedAt = RowReaders::rowDate(row, 16);
    return view;
}

} // namespace zavovoz
