/*
 * Holds one table as copy-on-write data: copies of a table share a Data block, and non-const
 * access through d detaches it first. Columns and rows find their identifiers by position, so
 * ensureStableIdentifiers() fits the two identifier lists to the counts; the plain count setters
 * do not run it. The data also carries a lazily built index from record identifier to position,
 * and a revision number that callers can compare to notice changed cells. Decoding goes through
 * the full constructor, so a decoded table gets the same minimum sizes, default view and
 * identifiers as a new one.
 */
#include "Model/SpreadsheetSheet.h"

#include "Model/WorkbookJsonFields.h"
#include "Support/TextServices.h"
#include "Support/UuidText.h"

#include <QJsonArray>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <atomic>
#include <memory>

namespace zavovoz {

namespace {

using F = WorkbookJsonFields;
using RecordIndex = QHash<QUuid, qsizetype>;

constexpr qint64 kDefaultColumnCount = 4;
// A stored grid size only sizes identifier lists, so an absurd one would exhaust memory
// before anything could be shown; documents beyond these sizes are refused.
constexpr qint64 kMaximumDecodedRowCount = 10'000'000;
constexpr qint64 kMaximumDecodedColumnCount = 100'000;

// Cuts or grows at the end, so the identifiers that stay keep their positions: 3 identifiers with
// 5 wanted keep their places and gain 2 new ones. The wanted size must not be negative; the
// callers clamp it to 0.
void resizeIdentifiers(QList<QUuid>& ids, qint64 wanted)
{
    if (ids.size() > wanted) {
        ids.resize(wanted);
        return;
    }
    ids.reserve(wanted);
    while (ids.size() < wanted)
        ids.append(UuidText::createOrdered());
}

// The header row counts as a row but is no record: 20 rows hold 19 records with a header and 20
// without. A hint of 0 with a header would give -1, hence the lower bound.
qint64 wantedRecordCount(qint64 rowCountHint, bool usesHeaderRow)
{
    return std::max<qint64>(0, rowCountHint - (usesHeaderRow ? 1 : 0));
}

// The choice of active view when none is set or the set one is gone. Gives none for an empty list.
std::optional<QUuid> firstDefaultOrFirstViewID(const QList<SheetView>& views)
{
    for (const SheetView& view : views) {
        if (view.isDefault)
            return view.id;
    }
    if (views.isEmpty())
        return std::nullopt;
    return views.front().id;
}

} // namespace

// The state that copies of a table share. The index and the revision are caches that const methods
// fill in, so they are mutable and guarded by a mutex or atomic; the other fields change only
// through a detached block.
class SpreadsheetSheet::Data : public QSharedData {
public:
    Data() = default;
    // Runs when a table detaches. It is written out because the mutex and the atomic cannot be
    // copied; a new field must be added to the list, or it falls back to its default in the
    // detached copy. The index is fetched under the other block's lock, as another thread may be
    // building it, and is shared rather than rebuilt because the record lists are still equal
    // here.
    Data(const Data& other)
        : QSharedData(other)
        , id(other.id)
        , name(other.name)
        , cells(other.cells)
        , rowCountHint(other.rowCountHint)
        , columnCountHint(other.columnCountHint)
        , columnWidths(other.columnWidths)
        , columnTypes(other.columnTypes)
        , fieldIDs(other.fieldIDs)
        , recordIDs(other.recordIDs)
        , fieldOptions(other.fieldOptions)
        , fieldNames(other.fieldNames)
        , usesHeaderRow(other.usesHeaderRow)
        , views(other.views)
        , activeViewID(other.activeViewID)
        , recordsLoaded(other.recordsLoaded)
        , recordIndex(other.sharedRecordIndex())
        , cellsRevision(other.cellsRevision.load())
        , cellsBaseRevision(other.cellsBaseRevision)
    {
    }

    // The next revision is assigned when one is asked for; edits remember where they started,
    // wholesale replacements do not.
    enum class CellsChange { edit, replacement };
    // Keeps the last number handed out as the base of the edits. With revision 7, an edit sets
    // base 7 and revision 0; a second edit finds 0 and leaves the base at 7. If 12 is handed out
    // next, the pair says that 12 came from 7 by edits. A replacement sets base 0, so no origin is
    // claimed.
    void cellsChanging(CellsChange change)
    {
        const quint64 current = cellsRevision.load();
        if (change == CellsChange::replacement)
            cellsBaseRevision = 0;
        else if (current != 0)
            cellsBaseRevision = current;
        // Called on a detached block, so other copies keep the old number along with the old
        // cells.
        cellsRevision.store(0);
    }

    // Null until the index is built. The returned pointer keeps the map alive after the lock is
    // released, even if the table drops its index meanwhile.
    std::shared_ptr<const RecordIndex> sharedRecordIndex() const
    {
        QMutexLocker lock(&indexMutex);
        return recordIndex;
    }

    // Built on first use; shared data may be read from several threads at once.
    std::shared_ptr<const RecordIndex> recordIndexBuilt() const
    {
        // Held for the whole build, so threads that ask at the same time wait for one result
        // instead of each building their own.
        QMutexLocker lock(&indexMutex);
        if (!recordIndex) {
            auto index = std::make_shared<RecordIndex>();
            index->reserve(recordIDs.size());
            // The first occurrence wins when a damaged list repeats an identifier.
            for (qsizetype i = recordIDs.size() - 1; i >= 0; --i)
                index->insert(recordIDs[i], i);
            // For [a, b, a] the walk from the back stores a at 2, b at 1 and then a at 0, so a
            // lookup of a gives 0.
            recordIndex = std::move(index);
        }
        return recordIndex;
    }

    QUuid id;
    QString name;
    CellMap cells;
    // Counts rows including the header row, if there is one.
    qint64 rowCountHint = minimumRowCount;
    qint64 columnCountHint = kDefaultColumnCount;
    QMap<qint64, double> columnWidths;
    // Sparse: a column without an entry is a text column.
    QMap<qint64, SheetColumnType> columnTypes;
    // Column n has its identifier at index n - 1.
    QList<QUuid> fieldIDs;
    // Index 0 belongs to firstRecordRow(), so the row of an identifier depends on usesHeaderRow.
    QList<QUuid> recordIDs;
    QMap<qint64, FieldOptions> fieldOptions;
    // Names of a table without a header row, whose row 1 is a record.
    QMap<qint64, QString> fieldNames;
    bool usesHeaderRow = false;
    QList<SheetView> views;
    std::optional<QUuid> activeViewID;
    // False means that recordIDs does not tell which records exist, so ensureStableIdentifiers()
    // leaves that list alone.
    bool recordsLoaded = true;

    mutable QMutex indexMutex;
    // Maps to zero-based positions in recordIDs, not to rows, so a change of the header flag does
    // not outdate it. A change of recordIDs does.
    mutable std::shared_ptr<const RecordIndex> recordIndex;
    // 0 until asked for; copies that share the data share it.
    mutable std::atomic<quint64> cellsRevision { 0 };
    // The revision from which the edits since then started; 0 when there is none to name.
    quint64 cellsBaseRevision = 0;
};

// Delegates to the full constructor so that a new table also gets its default view, active view
// and identifiers.
SpreadsheetSheet::SpreadsheetSheet()
    : SpreadsheetSheet(UuidText::createOrdered(), QStringLiteral("Table"), {}, minimumRowCount, kDefaultColumnCount, {},
        {}, {}, {}, {}, false, {}, std::nullopt)
{
}

// The counts and the header flag must be set before ensureStableIdentifiers() runs at the end,
// since they decide how many identifiers are needed. Too few are topped up and surplus ones cut: 4
// field identifiers for 6 columns gain 2. The minimum counts are applied here, not in the setters.
SpreadsheetSheet::SpreadsheetSheet(const QUuid& id, QString name, CellMap cells, qint64 rowCountHint,
    qint64 columnCountHint, QMap<qint64, double> columnWidths, QMap<qint64, SheetColumnType> columnTypes,
    QList<QUuid> fieldIDs, QList<QUuid> recordIDs, QMap<qint64, FieldOptions> fieldOptions, bool usesHeaderRow,
    QList<SheetView> views, std::optional<QUuid> activeViewID)
    : d(new Data)
{
    d->id = id;
    d->name = std::move(name);
    d->cells = std::move(cells);
    d->rowCountHint = std::max(rowCountHint, minimumRowCount);
    d->columnCountHint = std::max(columnCountHint, minimumColumnCount);
    d->columnWidths = std::move(columnWidths);
    d->columnTypes = std::move(columnTypes);
    d->fieldIDs = std::move(fieldIDs);
    d->recordIDs = std::move(recordIDs);
    d->fieldOptions = std::move(fieldOptions);
    d->usesHeaderRow = usesHeaderRow;
    d->views = std::move(views);
    // Must come before the active view is chosen, since the fallback is looked up in this list.
    if (d->views.isEmpty())
        d->views.append(SheetView::makeDefault());
    // A given identifier is taken unchecked. If no view has it, activeView() falls back to another
    // view and normalizeViews() replaces it.
    d->activeViewID = activeViewID ? activeViewID : firstDefaultOrFirstViewID(d->views);
    ensureStableIdentifiers();
}

// The copy, move and destroy operations are defaulted here rather than in the header because the
// shared pointer needs the complete Data type to copy or delete it.
SpreadsheetSheet::SpreadsheetSheet(const SpreadsheetSheet& other) = default;
SpreadsheetSheet::SpreadsheetSheet(SpreadsheetSheet&& other) noexcept = default;
SpreadsheetSheet& SpreadsheetSheet::operator=(const SpreadsheetSheet& other) = default;
SpreadsheetSheet& SpreadsheetSheet::operator=(SpreadsheetSheet&& other) noexcept = default;
SpreadsheetSheet::~SpreadsheetSheet() = default;

// Getters called on a temporary table return a value, since a reference would dangle once the
// temporary is gone. The cast picks the overload for lvalues; without it the call would recurse.
// The other paired getters work the same way.
QUuid SpreadsheetSheet::id() const&& { return static_cast<const SpreadsheetSheet&>(*this).id(); }
const QUuid& SpreadsheetSheet::id() const& { return d->id; }
void SpreadsheetSheet::setId(const QUuid& id) & { d->id = id; }
QString SpreadsheetSheet::name() const&& { return static_cast<const SpreadsheetSheet&>(*this).name(); }
const QString& SpreadsheetSheet::name() const& { return d->name; }
void SpreadsheetSheet::setName(const QString& name) & { d->name = name; }
SpreadsheetSheet::CellMap SpreadsheetSheet::cells() const&&
{
    return static_cast<const SpreadsheetSheet&>(*this).cells();
}
const SpreadsheetSheet::CellMap& SpreadsheetSheet::cells() const& { return d->cells; }
// Drops the revision before handing out the reference, so take the reference anew for each run of
// edits. Writes through one kept across a cellsRevision() call would not change the number, and
// writes through one kept across a copy of the table would reach the copy too.
SpreadsheetSheet::CellMap& SpreadsheetSheet::mutableCells() &
{
    d->cellsChanging(Data::CellsChange::edit);
    return d->cells;
}
void SpreadsheetSheet::setCells(CellMap cells) &
{
    // The new cells have no known relation to the old ones, so the base revision is cleared.
    d->cellsChanging(Data::CellsChange::replacement);
    d->cells = std::move(cells);
}

// Assigns a number on first request. The counter is shared by all tables and starts at 1, because
// 0 means not assigned.
quint64 SpreadsheetSheet::cellsRevision() const
{
    static std::atomic<quint64> nextRevision { 1 };
    quint64 current = d->cellsRevision.load();
    if (current != 0)
        return current;
    // Shared data holds one content, so every copy may take the number that wins here.
    const quint64 fresh = nextRevision.fetch_add(1);
    // If two threads both saw 0 and drew 8 and 9, the first stores 8; the exchange of the second
    // fails and loads 8 into current, so both return 8 and 9 goes unused.
    return d->cellsRevision.compare_exchange_strong(current, fresh) ? fresh : current;
}

quint64 SpreadsheetSheet::cellsBaseRevision() const { return d->cellsBaseRevision; }
qint64 SpreadsheetSheet::rowCountHint() const { return d->rowCountHint; }
// Stores the value without the minimum and without touching recordIDs; call
// ensureStableIdentifiers() afterwards to bring the list to the new length. The column setter
// works the same way for fieldIDs.
void SpreadsheetSheet::setRowCountHint(qint64 rows) & { d->rowCountHint = rows; }
qint64 SpreadsheetSheet::columnCountHint() const { return d->columnCountHint; }
void SpreadsheetSheet::setColumnCountHint(qint64 columns) & { d->columnCountHint = columns; }
QMap<qint64, double> SpreadsheetSheet::columnWidths() const&&
{
    return static_cast<const SpreadsheetSheet&>(*this).columnWidths();
}
const QMap<qint64, double>& SpreadsheetSheet::columnWidths() const& { return d->columnWidths; }
// Edits through this accessor, and through those for types, options, names and views, leave the
// cells revision unchanged.
QMap<qint64, double>& SpreadsheetSheet::mutableColumnWidths() & { return d->columnWidths; }
void SpreadsheetSheet::setColumnWidths(QMap<qint64, double> widths) & { d->columnWidths = std::move(widths); }
QMap<qint64, SheetColumnType> SpreadsheetSheet::columnTypes() const&&
{
    return static_cast<const SpreadsheetSheet&>(*this).columnTypes();
}
const QMap<qint64, SheetColumnType>& SpreadsheetSheet::columnTypes() const& { return d->columnTypes; }
QMap<qint64, SheetColumnType>& SpreadsheetSheet::mutableColumnTypes() & { return d->columnTypes; }
void SpreadsheetSheet::setColumnTypes(QMap<qint64, SheetColumnType> types) & { d->columnTypes = std::move(types); }
QList<QUuid> SpreadsheetSheet::fieldIDs() const&& { return static_cast<const SpreadsheetSheet&>(*this).fieldIDs(); }
const QList<QUuid>& SpreadsheetSheet::fieldIDs() const& { return d->fieldIDs; }
void SpreadsheetSheet::setFieldIDs(QList<QUuid> ids) & { d->fieldIDs = std::move(ids); }
QList<QUuid> SpreadsheetSheet::recordIDs() const&& { return static_cast<const SpreadsheetSheet&>(*this).recordIDs(); }
const QList<QUuid>& SpreadsheetSheet::recordIDs() const& { return d->recordIDs; }

void SpreadsheetSheet::setRecordIDs(QList<QUuid> ids) &
{
    d->recordIDs = std::move(ids);
    // The index holds positions in the old list and would send lookups to the wrong rows.
    invalidateRecordIndex();
}

QMap<qint64, FieldOptions> SpreadsheetSheet::fieldOptions() const&&
{
    return static_cast<const SpreadsheetSheet&>(*this).fieldOptions();
}
const QMap<qint64, FieldOptions>& SpreadsheetSheet::fieldOptions() const& { return d->fieldOptions; }
QMap<qint64, FieldOptions>& SpreadsheetSheet::mutableFieldOptions() & { return d->fieldOptions; }
void SpreadsheetSheet::setFieldOptions(QMap<qint64, FieldOptions> options) & { d->fieldOptions = std::move(options); }
QMap<qint64, QString> SpreadsheetSheet::fieldNames() const&&
{
    return static_cast<const SpreadsheetSheet&>(*this).fieldNames();
}
const QMap<qint64, QString>& SpreadsheetSheet::fieldNames() const& { return d->fieldNames; }
QMap<qint64, QString>& SpreadsheetSheet::mutableFieldNames() & { return d->fieldNames; }
void SpreadsheetSheet::setFieldNames(QMap<qint64, QString> names) & { d->fieldNames = std::move(names); }

// With a header row the name is the raw text of the cell in row 1; otherwise it comes from
// fieldNames. A column without a name gives an empty text either way.
QString SpreadsheetSheet::fieldName(qint64 column) const
{
    return d->usesHeaderRow ? rawValue(1, column) : d->fieldNames.value(column);
}

void SpreadsheetSheet::setFieldName(qint64 column, const QString& name) &
{
    // A name in the header row is a cell like any other, so setting it goes through mutableCells()
    // and counts as an edit of the cells. An empty name still stores a cell here.
    if (d->usesHeaderRow) {
        mutableCells().insert(CellAddress(1, column), Cell::fromRawValue(name));
        return;
    }
    // No entry and an empty name read the same, so the entry is removed; that keeps equality and
    // the JSON form free of empty names.
    if (name.isEmpty())
        d->fieldNames.remove(column);
    else
        d->fieldNames.insert(column, name);
}
bool SpreadsheetSheet::usesHeaderRow() const { return d->usesHeaderRow; }
bool SpreadsheetSheet::recordsLoaded() const { return d->recordsLoaded; }
void SpreadsheetSheet::setRecordsLoaded(bool loaded) & { d->recordsLoaded = loaded; }
// Changes the flag alone. Names do not move between row 1 and fieldNames, and recordIDs keeps its
// length until ensureStableIdentifiers() runs.
void SpreadsheetSheet::setUsesHeaderRow(bool usesHeaderRow) & { d->usesHeaderRow = usesHeaderRow; }
QList<SheetView> SpreadsheetSheet::views() const&& { return static_cast<const SpreadsheetSheet&>(*this).views(); }
const QList<SheetView>& SpreadsheetSheet::views() const& { return d->views; }
QList<SheetView>& SpreadsheetSheet::mutableViews() & { return d->views; }
void SpreadsheetSheet::setViews(QList<SheetView> views) & { d->views = std::move(views); }
std::optional<QUuid> SpreadsheetSheet::activeViewID() const&&
{
    return static_cast<const SpreadsheetSheet&>(*this).activeViewID();
}
const std::optional<QUuid>& SpreadsheetSheet::activeViewID() const& { return d->activeViewID; }
void SpreadsheetSheet::setActiveViewID(const std::optional<QUuid>& id) & { d->activeViewID = id; }

void SpreadsheetSheet::invalidateRecordIndex()
{
    // Access through d detaches first, so copies of the table keep their index. The lock is still
    // needed, as readers take the pointer under it.
    QMutexLocker lock(&d->indexMutex);
    d->recordIndex.reset();
}

// Does nothing when the lists already fit, so it can be called after any change. It has to follow
// a change of the counts or the header flag, since identifier lookups go by list position.
void SpreadsheetSheet::ensureStableIdentifiers()
{
    // Decided on the const data, so that a table already in shape is never detached.
    const Data& current = *std::as_const(d);
    const qint64 wantedFields = std::max<qint64>(current.columnCountHint, 0);
    const qint64 wantedRecords = wantedRecordCount(current.rowCountHint, current.usesHeaderRow);
    const bool resizeFields = current.fieldIDs.size() != wantedFields;
    // A table whose records were never read keeps its empty list: made-up identifiers would
    // stand for records that do not exist and hide the ones that do.
    const bool resizeRecords = current.recordsLoaded && current.recordIDs.size() != wantedRecords;
    // All decisions are made before this first write: access through d may detach, and current
    // would then still refer to the old block.
    if (resizeFields)
        resizeIdentifiers(d->fieldIDs, wantedFields);
    if (resizeRecords) {
        resizeIdentifiers(d->recordIDs, wantedRecords);
        invalidateRecordIndex();
    }
}

// Repairs the views in a fixed order: first there must be a view, then a default one, and only
// then can a missing active view fall back to the default. Several views flagged default are left
// so; the first of them counts.
void SpreadsheetSheet::normalizeViews()
{
    // Every mutation may detach the data, so each step reads it afresh.
    if (std::as_const(d)->views.isEmpty())
        d->views.append(SheetView::makeDefault());

    const QList<SheetView>& views = std::as_const(d)->views;
    const bool hasDefault
        = std::any_of(views.cbegin(), views.cend(), [](const SheetView& view) { return view.isDefault; });
    if (!hasDefault) {
        SheetView& first = d->views.first();
        first.isDefault = true;
        if (first.name.isEmpty())
            first.name = QStringLiteral("All");
    }

    const Data& current = *std::as_const(d);
    const bool activeExists = current.activeViewID
        && std::any_of(current.views.cbegin(), current.views.cend(),
            [&](const SheetView& view) { return view.id == *current.activeViewID; });
    if (!activeExists) {
        // Copied out before the write, because the access through d on the next line may detach
        // the block that current refers to.
        const std::optional<QUuid> replacement = firstDefaultOrFirstViewID(current.views);
        d->activeViewID = replacement;
    }
    ensureStableIdentifiers();
}

// Null when no active view is set or its identifier matches no view; unlike activeView() it does
// not fall back, so an edit cannot land in a view that is not the active one. The pointer holds
// until the list of views changes.
SheetView* SpreadsheetSheet::mutableActiveView() &
{
    if (!d->activeViewID)
        return nullptr;
    // Detaches before the search, so the pointer returned leads into this table's own data and not
    // into a copy's.
    QList<SheetView>& views = mutableViews();
    const auto found
        = std::find_if(views.begin(), views.end(), [&](const SheetView& view) { return view.id == *d->activeViewID; });
    return found == views.end() ? nullptr : &*found;
}

SheetView SpreadsheetSheet::activeView() const&& { return static_cast<const SpreadsheetSheet&>(*this).activeView(); }
// Tries the active identifier, then the first default view, then the first view. The fallback is
// not stored, so activeViewID() may still name a view that does not exist.
const SheetView& SpreadsheetSheet::activeView() const&
{
    const QList<SheetView>& views = d->views;
    if (d->activeViewID) {
        for (const SheetView& view : views) {
            if (view.id == *d->activeViewID)
                return view;
        }
    }
    for (const SheetView& view : views) {
        if (view.isDefault)
            return view;
    }
    if (!views.isEmpty())
        return views.front();
    // Only a table whose views were cleared by hand gets here; an empty record beats a crash.
    static const SheetView none;
    return none;
}

qint64 SpreadsheetSheet::firstRecordRow() const { return d->usesHeaderRow ? 2 : 1; }

SheetColumnType SpreadsheetSheet::columnType(qint64 column) const
{
    return d->columnTypes.value(column, SheetColumnType::text);
}

std::optional<QUuid> SpreadsheetSheet::fieldID(qint64 column) const
{
    // Columns count from 1: with 4 identifiers, columns 1 to 4 have one, while 0 and 5 give none.
    if (column < 1 || column > d->fieldIDs.size())
        return std::nullopt;
    return d->fieldIDs[column - 1];
}

std::optional<QUuid> SpreadsheetSheet::recordID(qint64 row) const
{
    // With a header row, row 2 has index 0, and row 1 has index -1 and so gives none. Without one,
    // row 1 has index 0.
    const qint64 index = row - firstRecordRow();
    if (row < 1 || index < 0 || index >= d->recordIDs.size())
        return std::nullopt;
    return d->recordIDs[index];
}

// The reverse of recordID(): position 4 is row 6 with a header row and row 5 without. The first
// call builds the index.
std::optional<qint64> SpreadsheetSheet::rowForRecordID(const QUuid& recordID) const
{
    // The local pointer keeps the map alive while the found iterator is in use.
    const std::shared_ptr<const RecordIndex> index = d->recordIndexBuilt();
    const auto found = index->constFind(recordID);
    if (found == index->cend())
        return std::nullopt;
    return found.value() + firstRecordRow();
}

// Builds the index ahead of the first lookup. Copies detached afterwards share the finished map
// instead of building their own.
void SpreadsheetSheet::buildRecordIndex() const { d->recordIndexBuilt(); }
bool SpreadsheetSheet::hasRecordIndex() const { return d->sharedRecordIndex() != nullptr; }
// The values are zero-based positions; add firstRecordRow() to get rows. The map is a snapshot
// that later changes of the table do not alter.
std::shared_ptr<const QHash<QUuid, qsizetype>> SpreadsheetSheet::recordPositions() const
{
    return d->recordIndexBuilt();
}

QString SpreadsheetSheet::rawValue(qint64 row, qint64 column) const
{
    // The address is built unclamped so that a row or column outside the grid finds no cell rather
    // than the cell of a neighbouring address.
    const auto found = d->cells.constFind(CellAddress::unclamped(row, column));
    return found == d->cells.cend() ? QString() : found->rawValue.toString();
}

QString SpreadsheetSheet::displayValue(qint64 row, qint64 column) const
{
    const auto found = d->cells.constFind(CellAddress::unclamped(row, column));
    if (found == d->cells.cend())
        return QString();
    return found->shownText();
}

namespace {

// Whether a cell keeps its column when trailing columns are trimmed.
bool cellCountsAsContent(const CellAddress& address, const Cell& cell, bool usesHeaderRow)
{
    if (usesHeaderRow && address.row == 1) {
        // The automatic header name of a column is no content of its own.
        const QString header = TextServices::trimmed(cell.rawValue.toString());
        // "Field 3" in column 3 is the automatic name and does not count, but the same text in
        // column 5 does.
        return !header.isEmpty() && header != QStringLiteral("Field ") + QString::number(address.column);
    }
    if (!cell.rawValue.isBlank())
        return true;
    // A cell with blank raw text still counts if it has a computed value that is not blank, or an
    // AI result.
    if (cell.computedValue() && !TextServices::isBlank(*cell.computedValue()))
        return true;
    return cell.aiResult().has_value();
}

// upperBound() gives the first key greater than the limit, so the limit itself stays: limit 3 on
// keys 1, 3, 5 erases 5.
template <typename Map> void eraseKeysAbove(Map& map, qint64 limit) { map.erase(map.upperBound(limit), map.end()); }

// Drops what refers to removed columns by number, so that it cannot apply to a column added there
// later. Board settings name fields by identifier and are not touched.
void trimView(SheetView& view, qint64 lastColumn)
{
    view.filters.removeIf([&](const ViewFilterRule& rule) { return rule.column > lastColumn; });
    view.sorts.removeIf([&](const ViewSortRule& rule) { return rule.column > lastColumn; });
    view.hiddenColumns.removeIf([&](qint64 column) { return column > lastColumn; });
    view.columnOrder.removeIf([&](qint64 column) { return column > lastColumn; });
    eraseKeysAbove(view.columnWidths, lastColumn);
    // A count of 5 with 3 columns left becomes 3.
    view.frozenColumnCount = std::min(view.frozenColumnCount, lastColumn);
}

} // namespace

// Finds the last column worth keeping and cuts the table after it. A type other than text, field
// options or a cell with content keeps a column; a width or an entry in fieldNames does not. Of 6
// columns with a number type in 2, options in 3 and text in a cell of 4, the first 4 stay. Empty
// columns before the last kept one remain, and so does column 1 of an empty table.
void SpreadsheetSheet::trimTrailingEmptyColumns()
{
    const Data& current = *std::as_const(d);
    const qint64 columns = current.columnCountHint;
    if (columns < 2)
        return;
    qint64 last = 0;
    // The map is sorted by key, so the loop can stop at the first key beyond the grid.
    for (auto it = current.columnTypes.cbegin(); it != current.columnTypes.cend() && it.key() <= columns; ++it) {
        if (it.value() != SheetColumnType::text)
            last = std::max(last, it.key());
    }
    for (auto it = current.fieldOptions.cbegin(); it != current.fieldOptions.cend() && it.key() <= columns; ++it)
        last = std::max(last, it.key());
    // Cells come in no useful order, so all are visited; comparing the column first spares the
    // content test for cells that cannot move the result.
    for (auto it = current.cells.cbegin(); it != current.cells.cend(); ++it) {
        const qint64 column = it.key().column;
        if (column > last && column <= columns && cellCountsAsContent(it.key(), it.value(), current.usesHeaderRow))
            last = column;
    }
    const qint64 kept = std::max<qint64>(last, 1);
    if (kept >= columns)
        return;

    // Detaches once for all the changes below. From here on current may refer to the old block, so
    // only the values already computed are used.
    Data& data = *d;
    data.columnCountHint = kept;
    // Recorded as a replacement, so the next revision is not traced back to the one before the
    // cut.
    data.cellsChanging(Data::CellsChange::replacement);
    data.cells.removeIf([&](const CellMap::iterator& entry) { return entry.key().column > kept; });
    eraseKeysAbove(data.columnTypes, kept);
    eraseKeysAbove(data.fieldOptions, kept);
    eraseKeysAbove(data.fieldNames, kept);
    eraseKeysAbove(data.columnWidths, kept);
    for (SheetView& view : data.views)
        trimView(view, kept);
    // Runs after the new column count is set and cuts fieldIDs to it.
    ensureStableIdentifiers();
}

bool SpreadsheetSheet::operator==(const SpreadsheetSheet& other) const
{
    // Tables that share one block are equal without comparing their contents.
    if (d == other.d)
        return true;
    const Data& a = *d;
    const Data& b = *other.d;
    // The index and the revisions are left out, as they are caches and not content. A new data
    // field belongs here too. The cells, usually the largest part, are compared last.
    return a.id == b.id && a.name == b.name && a.rowCountHint == b.rowCountHint
        && a.columnCountHint == b.columnCountHint && a.usesHeaderRow == b.usesHeaderRow
        && a.activeViewID == b.activeViewID && a.recordsLoaded == b.recordsLoaded && a.fieldIDs == b.fieldIDs
        && a.recordIDs == b.recordIDs && a.columnWidths == b.columnWidths && a.columnTypes == b.columnTypes
        && a.fieldOptions == b.fieldOptions && a.fieldNames == b.fieldNames && a.views == b.views && a.cells == b.cells;
}

namespace {

template <typename Value, typename Encode> QJsonObject columnObject(const QMap<qint64, Value>& map, Encode encode)
{
    QJsonObject object;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        object.insert(QString::number(it.key()), encode(it.value()));
    return object;
}

// Reads what columnObject() writes. The decoder also gets a label such as "columnTypes.3" for its
// messages; a missing object gives an empty map.
template <typename Value, typename Decode>
QMap<qint64, Value> decodeColumnObject(const std::optional<QJsonObject>& object, const char* key, Decode decode)
{
    QMap<qint64, Value> map;
    if (!object)
        return map;
    for (auto it = object->constBegin(); it != object->constEnd(); ++it)
        map.insert(F::columnKey(it.key()), decode(it.value(), QLatin1String(key) + u'.' + it.key()));
    return map;
}

// Addresses and cells alternate in one flat array: [address, cell, address, cell] gives two cells.
// An odd length would leave an address without its cell, so it fails before anything is read. If
// an address repeats, the later cell replaces the earlier one.
SpreadsheetSheet::CellMap decodeCells(const std::optional<QJsonArray>& array)
{
    SpreadsheetSheet::CellMap cells;
    if (!array)
        return cells;
    if (array->size() % 2 != 0)
        F::fail(QStringLiteral("cells: the array of addresses and cells has odd length %1").arg(array->size()));
    cells.reserve(array->size() / 2);
    for (qsizetype i = 0; i < array->size(); i += 2)
        cells.insert(CellAddress::fromJson(array->at(i)), Cell::fromJson(array->at(i + 1)));
    return cells;
}

// Checks the upper bound alone, and the maximum itself passes. Values that are too small, such as
// -5, go through here and are raised to the minimum by the constructor.
qint64 decodedGridSize(const QJsonObject& object, const char* key, qint64 fallback, qint64 maximum)
{
    const qint64 size = F::optionalInteger(object, key).value_or(fallback);
    if (size > maximum)
        F::fail(QStringLiteral("%1: %2 exceeds the largest supported size %3")
                    .arg(QLatin1String(key))
                    .arg(size)
                    .arg(maximum));
    return size;
}

} // namespace

QJsonObject SpreadsheetSheet::toJson() const
{
    // The revisions, the index and recordsLoaded are not written; they describe the state in
    // memory.
    const Data& data = *d;
    QJsonObject json;
    json.insert(QStringLiteral("id"), F::fromUuid(data.id));
    json.insert(QStringLiteral("name"), data.name);
    // Row-major order, so that equal tables always give the same text.
    QList<CellMap::const_iterator> entries;
    // Sorts iterators instead of cells, so no cell is copied. They stay valid because the data is
    // only read here.
    entries.reserve(data.cells.size());
    for (auto it = data.cells.cbegin(); it != data.cells.cend(); ++it)
        entries.append(it);
    std::sort(entries.begin(), entries.end(),
        [](const CellMap::const_iterator& a, const CellMap::const_iterator& b) { return a.key() < b.key(); });
    QJsonArray cells;
    for (const CellMap::const_iterator& entry : entries) {
        cells.append(entry.key().toJson());
        cells.append(entry.value().toJson());
    }
    json.insert(QStringLiteral("cells"), cells);
    json.insert(QStringLiteral("rowCountHint"), data.rowCountHint);
    json.insert(QStringLiteral("columnCountHint"), data.columnCountHint);
    json.insert(QStringLiteral("columnWidths"),
        columnObject(data.columnWidths, [](double width) { return QJsonValue(width); }));
    json.insert(QStringLiteral("columnTypes"),
        columnObject(data.columnTypes, [](SheetColumnType type) { return sheetColumnTypeToJson(type); }));
    json.insert(QStringLiteral("fieldIDs"), F::fromUuidList(data.fieldIDs));
    json.insert(QStringLiteral("recordIDs"), F::fromUuidList(data.recordIDs));
    json.insert(QStringLiteral("fieldOptions"),
        columnObject(data.fieldOptions, [](const FieldOptions& options) { return QJsonValue(options.toJson()); }));
    // Only tables without a header row have names of their own; the key stays out otherwise so
    // the form of every other table is unchanged.
    if (!data.fieldNames.isEmpty())
        json.insert(QStringLiteral("fieldNames"),
            columnObject(data.fieldNames, [](const QString& name) { return QJsonValue(name); }));
    json.insert(QStringLiteral("usesHeaderRow"), data.usesHeaderRow);
    QJsonArray views;
    for (const SheetView& view : data.views)
        views.append(view.toJson());
    json.insert(QStringLiteral("views"), views);
    // Left out when unset; on reading, the constructor then picks the default or first view.
    if (data.activeViewID)
        json.insert(QStringLiteral("activeViewID"), F::fromUuid(*data.activeViewID));
    return json;
}

// Missing or null keys take the defaults of a new table; a size above the limits fails the decode.
SpreadsheetSheet SpreadsheetSheet::fromJson(const QJsonValue& json)
{
    const QJsonObject object = F::toObject(json, QStringLiteral("table"));
    const auto id = F::optionalUuid(object, "id");
    QString name = F::optionalString(object, "name").value_or(QStringLiteral("Table"));
    CellMap cells = decodeCells(F::optionalArray(object, "cells"));
    const qint64 rows = decodedGridSize(object, "rowCountHint", minimumRowCount, kMaximumDecodedRowCount);
    const qint64 columns = decodedGridSize(object, "columnCountHint", kDefaultColumnCount, kMaximumDecodedColumnCount);
    auto widths = decodeColumnObject<double>(F::optionalObject(object, "columnWidths"), "columnWidths",
        [](const QJsonValue& value, const QString& what) { return F::toDouble(value, what); });
    auto types = decodeColumnObject<SheetColumnType>(F::optionalObject(object, "columnTypes"), "columnTypes",
        [](const QJsonValue& value, const QString&) { return sheetColumnTypeFromJson(value); });
    QList<QUuid> fieldIDs = F::optionalUuidList(object, "fieldIDs").value_or(QList<QUuid>());
    QList<QUuid> recordIDs = F::optionalUuidList(object, "recordIDs").value_or(QList<QUuid>());
    auto options = decodeColumnObject<FieldOptions>(F::optionalObject(object, "fieldOptions"), "fieldOptions",
        [](const QJsonValue& value, const QString&) { return FieldOptions::fromJson(value); });
    const bool usesHeaderRow = F::optionalBool(object, "usesHeaderRow").value_or(false);
    QList<SheetView> views;
    if (const auto array = F::optionalArray(object, "views")) {
        views.reserve(array->size());
        for (const QJsonValue& value : *array)
            views.append(SheetView::fromJson(value));
    }
    const auto activeViewID = F::optionalUuid(object, "activeViewID");
    auto names = decodeColumnObject<QString>(F::optionalObject(object, "fieldNames"), "fieldNames",
        [](const QJsonValue& value, const QString& what) { return F::toString(value, what); });
    // The constructor adds a default view when none was read and fills up short identifier lists.
    // recordsLoaded stays true, so a table stored without recordIDs gets new ones for its rows.
    SpreadsheetSheet sheet(id ? *id : UuidText::createOrdered(), std::move(name), std::move(cells), rows, columns,
        std::move(widths), std::move(types), std::move(fieldIDs), std::move(recordIDs), std::move(options),
        usesHeaderRow, std::move(views), activeViewID);
    // Set afterwards because the constructor has no parameter for the names.
    sheet.setFieldNames(std::move(names));
    return sheet;
}

} // namespace zavovoz
