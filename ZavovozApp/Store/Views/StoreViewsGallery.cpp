// The gallery state of the active view, and the rules the record views share: the rows they
// show, the default fields and the values collected for a card.
#include "Store/Views/StoreViews.h"

#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/RecordCardValues.h"
#include "Support/TextServices.h"

namespace zavovoz {

namespace {

// Used twice: as the length of the default field list and as the field limit passed on for each
// gallery card.
constexpr qsizetype recordViewFieldCount = 6;

} // namespace

// The result follows the order of ids, not of the table, and IDs the table no longer has are
// dropped. Columns count from 1 while the field list counts from 0: with fields A, B, C, the
// request C, X, A gives 3, 1.
QList<qint64> StoreViews::fieldColumns(const QList<QUuid>& ids, const SpreadsheetSheet& table)
{
    QList<qint64> columns;
    columns.reserve(ids.size());
    for (const QUuid& id : ids) {
        const qsizetype index = table.fieldIDs().indexOf(id);
        if (index >= 0)
            columns.append(index + 1);
    }
    return columns;
}

QString StoreViews::recordTitle(qint64 row, qint64 titleColumn, const SpreadsheetSheet& table)
{
    return RecordCardValues::title(RecordCardValues::displayText(row, titleColumn, table), row, table);
}

// Columns without a name or data are passed over. The board's own column comes back only when no
// other column is in use, so the caller gets a column in either case.
qint64 StoreViews::primaryTitleColumn(const SpreadsheetSheet& table, qint64 boardColumn)
{
    // The record's name is its table's first field in use, whatever the board's field list
    // starts with; the field that places the record on the board would name every card alike.
    for (qint64 column = 1; column <= table.columnCountHint(); ++column) {
        if (column != boardColumn && columnHasNameOrData(column, table))
            return column;
    }
    return boardColumn;
}

std::optional<SpreadsheetSheet> StoreViews::normalizedActiveTable() const
{
    std::optional<SpreadsheetSheet> table = activeTable();
    if (table)
        table->normalizeViews();
    return table;
}

// Returns table row numbers in the view's order, leaving out rows without data. With no window
// loaded for this table the shared visible grid answers; otherwise the order is worked out again
// from the whole table.
QList<qint64> StoreViews::recordViewRows(const SpreadsheetSheet& table, const SheetView& view)
{
    const std::optional<TableDataWindow>& window = m_store.activeTableDataWindow();
    if (!window || window->tableID != table.id())
        return visibleRowsWithData();
    // A page of the grid numbers its rows by their place in the view's order and holds only
    // part of it; the table is whole in memory, so the boards read every record from there.
    VisibleGridCache rows;
    // The rows go into a local cache, because the shared grid describes the loaded page and not
    // the whole view.
    fillMemoryRows(rows, table, view, view.activeFilters());
    QList<qint64> withData;
    withData.reserve(rows.visibleDataRowCount);
    for (const qint64 row : std::as_const(rows.grid.rows)) {
        if (rows.rowsWithData.contains(row))
            withData.append(row);
    }
    return withData;
}

// The state is rebuilt only when the snapshot revision differs from the one stored with it. The
// returned reference points into the cache member, so a later rebuild changes what an earlier
// caller sees through it.
const GalleryViewState& StoreViews::galleryViewState()
{
    const std::optional<SpreadsheetSheet> table = normalizedActiveTable();
    if (!table) {
        m_cachedGalleryViewState = GalleryViewState {};
        return *m_cachedGalleryViewState;
    }
    const SheetView& view = table->activeView();
    const RecordViewSnapshotRevision revision = recordViewSnapshotRevision(*table, view);
    if (m_cachedGalleryViewState && m_cachedGalleryViewStateRevision == revision)
        return *m_cachedGalleryViewState;

    GalleryViewState state;
    state.visibleFieldIDs = galleryVisibleFieldIDs(*table, view);
    state.coverFieldID = view.gallery.coverFieldID;
    state.showsFieldNames = view.gallery.showsFieldNames;
    // The title is taken from the visible fields, so the first field chosen for the gallery heads
    // the card.
    const qint64 titleColumn = galleryTitleColumn(*table, state.visibleFieldIDs);
    std::optional<qint64> coverColumn;
    // A cover field that is no longer in the table leaves coverColumn empty: the cards then get no
    // cover, though the state still carries the stored ID.
    if (view.gallery.coverFieldID) {
        const qsizetype index = table->fieldIDs().indexOf(*view.gallery.coverFieldID);
        if (index >= 0)
            coverColumn = index + 1;
    }
    QList<qint64> shown = fieldColumns(state.visibleFieldIDs, *table);
    // Title and cover have their own places on the card and must not appear again among its
    // fields. With columns 1, 3, 4 shown, title 1 and cover 4, only 3 is left. An empty
    // coverColumn equals no column, so without a cover only the title goes.
    shown.removeIf([&](qint64 column) { return column == titleColumn || column == coverColumn; });
    // Resolved once before the loop, since the columns are the same for each card.
    const QList<RecordCardColumn> columns = RecordCardValues::columns(shown, *table);

    const QList<qint64> rows = recordViewRows(*table, view);
    state.cards.reserve(rows.size());
    for (const qint64 row : rows) {
        const std::optional<QUuid> recordID = table->recordID(row);
        // A card is identified by its record ID, so a row without one cannot be shown.
        if (!recordID)
            continue;
        GalleryCard card { *recordID, row, recordTitle(row, titleColumn, *table), std::nullopt,
            cardFields(row, columns, *table, recordViewFieldCount) };
        if (coverColumn) {
            QString cover = RecordCardValues::displayText(row, *coverColumn, *table);
            // Empty text leaves coverValue unset, so a reader can tell a missing cover by the
            // optional alone.
            if (!cover.isEmpty())
                card.coverValue = std::move(cover);
        }
        state.cards.append(std::move(card));
    }
    // The state and its revision are replaced together; the check above relies on the pair
    // matching.
    m_cachedGalleryViewState = std::move(state);
    m_cachedGalleryViewStateRevision = revision;
    return *m_cachedGalleryViewState;
}

// Takes fields in table order and counts only those accepted: with field 2 hidden and fields 1 to
// 8 in use, the result is 1, 3, 4, 5, 6, 7. An empty excluding matches no ID, so nothing is left
// out on its account.
QList<QUuid> StoreViews::defaultRecordViewFieldIDs(
    const SpreadsheetSheet& table, const std::optional<QUuid>& excluding, const QSet<qint64>& hiddenColumns)
{
    QList<QUuid> ids;
    for (qint64 column = 1; column <= table.fieldIDs().size() && ids.size() < recordViewFieldCount; ++column) {
        const QUuid& id = table.fieldIDs().at(column - 1);
        if (id != excluding && !hiddenColumns.contains(column) && columnHasNameOrData(column, table))
            ids.append(id);
    }
    return ids;
}

// Keeps the order stored in the view and applies no count limit to it. The defaults step in not
// only when nothing was chosen, but also when each chosen field has since been deleted, hidden or
// emptied.
QList<QUuid> StoreViews::galleryVisibleFieldIDs(const SpreadsheetSheet& table, const SheetView& view)
{
    QList<QUuid> ids;
    for (const QUuid& id : view.gallery.visibleFieldIDs) {
        const qsizetype index = table.fieldIDs().indexOf(id);
        if (index >= 0 && !view.hiddenColumns.contains(index + 1) && columnHasNameOrData(index + 1, table))
            ids.append(id);
    }
    return ids.isEmpty() ? defaultRecordViewFieldIDs(table, std::nullopt, view.hiddenColumns) : ids;
}

// Without a visible field the first column in use serves, even a hidden one, and column 1 stands
// in for a table with none, so the result is a usable column number.
qint64 StoreViews::galleryTitleColumn(const SpreadsheetSheet& table, const QList<QUuid>& visibleFieldIDs)
{
    const QList<qint64> columns = fieldColumns(visibleFieldIDs, table);
    if (!columns.isEmpty())
        return columns.first();
    for (qint64 column = 1; column <= table.columnCountHint(); ++column) {
        if (columnHasNameOrData(column, table))
            return column;
    }
    return 1;
}

QList<GalleryCardField> StoreViews::cardFields(
    qint64 row, const QList<qint64>& columns, const SpreadsheetSheet& table, qsizetype limit)
{
    return cardFields(row, RecordCardValues::columns(columns, table), table, limit);
}

QList<GalleryCardField> StoreViews::cardFields(
    qint64 row, const QList<RecordCardColumn>& columns, const SpreadsheetSheet& table, qsizetype limit)
{
    // The value arrives as an rvalue and is moved into the field, which avoids copying the text
    // for each card.
    return RecordCardValues::fields<GalleryCardField>(
        row, columns, table, limit, [](const RecordCardColumn& column, QString&& value) {
            return GalleryCardField { column.id, column.name, std::move(value), column.type };
        });
}

} // namespace zavovoz
