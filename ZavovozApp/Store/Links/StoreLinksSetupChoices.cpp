// The menus of the field-setup sheets: the tables a link may target and the fields of a table.
#include "Store/Links/StoreLinks.h"

#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"

namespace zavovoz {

QList<LinkedRecordTableOption> StoreLinks::linkedRecordTableOptions() const
{
    const QList<SpreadsheetSheet>& tables = m_store.workbook().sheets();
    if (tables.isEmpty())
        return {};
    const QUuid activeID = m_store.workbook().activeSheet().id();
    QList<LinkedRecordTableOption> options;
    for (const SpreadsheetSheet& table : tables) {
        if (table.id() != activeID)
            options.append({ table.id(), table.name() });
    }
    // A project of one table links the table to itself.
    if (options.isEmpty()) {
        for (const SpreadsheetSheet& table : tables)
            options.append({ table.id(), table.name() });
    }
    return options;
}

QList<LinkedRecordFieldOption> StoreLinks::fieldOptions(const QUuid& tableID) const
{
    const std::optional<qsizetype> index = m_store.workbook().indexOfSheet(tableID);
    if (!index)
        return {};
    const SpreadsheetSheet table = m_store.workbook().sheets().at(*index);
    QList<LinkedRecordFieldOption> options;
    options.reserve(table.fieldIDs().size());
    for (qsizetype position = 0; position < table.fieldIDs().size(); ++position)
        options.append(table.fieldOption(position + 1));
    return options;
}

} // namespace zavovoz
