// The fields the gallery and calendar menus offer, and the two rules of whether a column is in
// use that the record views and new fields share.
#include "Store/Views/StoreViews.h"

#include "Store/Core/SpreadsheetStore.h"
#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

namespace {

// Blank, or the name a new column is given ("Field 3" for column 3).
bool isPlaceholderName(qint64 column, const SpreadsheetSheet& table)
{
    const QString name = TextServices::trimmed(table.fieldName(column));
    return name.isEmpty() || name == QStringLiteral("Field %1").arg(column);
}

bool columnHoldsRecordText(qint64 column, const SpreadsheetSheet& table)
{
    const qint64 first = table.firstRecordRow();
    const qint64 last = std::max(first, table.rowCountHint());
    for (qint64 row = first; row <= last; ++row) {
        const Cell* cell = table.cells().cell(CellAddress::unclamped(row, column));
        if (cell && !TextServices::isBlank(cell->rawValue))
            return true;
    }
    return false;
}

} // namespace

bool StoreViews::columnHasNameOrData(qint64 column, const SpreadsheetSheet& table)
{
    return !isPlaceholderName(column, table) || columnHoldsRecordText(column, table);
}

bool StoreViews::columnIsUnusedPlaceholder(qint64 column, const SpreadsheetSheet& table)
{
    return table.isColumnUnused(column);
}

QList<ViewFieldChoice> StoreViews::galleryFieldChoices() const
{
    if (m_store.workbook().sheets().isEmpty())
        return {};
    return fieldChoices(m_store.workbook().activeSheet().activeView().gallery.visibleFieldIDs);
}

QList<ViewFieldChoice> StoreViews::calendarFieldChoices() const
{
    if (m_store.workbook().sheets().isEmpty())
        return {};
    return fieldChoices(m_store.workbook().activeSheet().activeView().calendar.visibleFieldIDs);
}

QList<ViewFieldChoice> StoreViews::calendarDateFieldChoices() const
{
    if (m_store.workbook().sheets().isEmpty())
        return {};
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const std::optional<QUuid>& startDateFieldID = table.activeView().calendar.startDateFieldID;
    QList<ViewFieldChoice> choices;
    for (qint64 column = 1; column <= table.fieldIDs().size(); ++column) {
        // Only a stored date type counts: a column without one is never offered.
        const auto type = table.columnTypes().constFind(column);
        if (type == table.columnTypes().cend() || *type != SheetColumnType::date)
            continue;
        const QUuid& id = table.fieldIDs().at(column - 1);
        choices.append(ViewFieldChoice { id, columnTitle(column), SheetColumnType::date, startDateFieldID == id });
    }
    return choices;
}

QList<ViewFieldChoice> StoreViews::fieldChoices(const QList<QUuid>& selected) const
{
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const QSet<QUuid> chosen(selected.cbegin(), selected.cend());
    QList<ViewFieldChoice> choices;
    for (qint64 column = 1; column <= table.fieldIDs().size(); ++column) {
        if (!columnHasNameOrData(column, table))
            continue;
        const QUuid& id = table.fieldIDs().at(column - 1);
        choices.append(ViewFieldChoice { id, columnTitle(column), table.columnType(column), chosen.contains(id) });
    }
    return choices;
}

} // namespace zavovoz
