// The kanban board of the active view: its columns from the group field's options, the
// uncategorized column, and the cards with their titles and field values.
#include "Store/Views/StoreKanban.h"

#include "Model/SelectCellText.h"
#include "Model/SheetColumnReader.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Views/RecordCardValues.h"
#include "Store/Views/RecordViewFields.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/TextServices.h"
#include "Support/UuidText.h"

#include <utility>
#include <vector>

namespace zavovoz {

namespace {

constexpr qsizetype cardFieldCount = 4;

KanbanCardField makeField(const RecordCardColumn& column, QString&& value)
{
    return KanbanCardField { column.id, column.name, std::move(value) };
}

// The column a group cell's text falls into: the first option whose label folds to the same
// text, else none. The texts repeat across records, so each is folded once.
class GroupMatcher {
public:
    explicit GroupMatcher(const QList<SelectOption>& options)
    {
        m_labels.reserve(options.size());
        for (const SelectOption& option : options)
            m_labels.append(TextServices::folded(TextServices::trimmed(option.label)));
    }

    std::optional<qsizetype> optionFor(const QString& rawText)
    {
        const auto known = m_matches.constFind(rawText);
        if (known != m_matches.cend())
            return *known;
        std::optional<qsizetype> match;
        const QString trimmed = TextServices::trimmed(rawText);
        if (!trimmed.isEmpty()) {
            const qsizetype index = m_labels.indexOf(TextServices::folded(trimmed));
            if (index >= 0)
                match = index;
        }
        m_matches.insert(rawText, match);
        return match;
    }

private:
    QStringList m_labels;
    QHash<QString, std::optional<qsizetype>> m_matches;
};

// The card lists of a stale board, to be refilled rather than freed and allocated anew; a
// list still shared with a reader of that board is left to it.
QList<QList<KanbanCard>> reusableCardLists(std::optional<KanbanBoard> stale)
{
    QList<QList<KanbanCard>> lists;
    if (!stale)
        return lists;
    for (QList<KanbanBoardColumn>* columns : { &stale->columns, &stale->hiddenColumns }) {
        for (KanbanBoardColumn& column : *columns) {
            if (column.cards.isDetached())
                lists.append(std::move(column.cards));
        }
    }
    return lists;
}

// The cards of the rows' records in one list per option and a last list for the rest, each in
// the rows' order. Each card's list and place are found first, so that every list is sized
// once (taking over a stale list where there is one) and each card is filled in its place;
// the cells are read in row order.
template <typename FillCard>
QList<QList<KanbanCard>> groupedCards(const QList<qint64>& rows, const SpreadsheetSheet& table, qint64 groupColumn,
    const QList<SelectOption>& options, QList<QList<KanbanCard>> reusable, FillCard fillCard)
{
    // The card's list, then its place in it; -1 for a row without a record.
    std::vector<std::pair<qsizetype, qsizetype>> placeOf(size_t(rows.size()), { -1, 0 });
    GroupMatcher matcher(options);
    SheetColumnReader groupCells(table.cells(), groupColumn);
    const RecordCardValues::RowOrder inRowOrder(rows);
    inRowOrder.forEach([&](qsizetype index, qint64 row) {
        if (table.recordID(row))
            placeOf[size_t(index)].first = matcher.optionFor(groupCells.rawValue(row)).value_or(options.size());
    });
    QList<qsizetype> sizes(options.size() + 1, 0);
    for (auto& [list, place] : placeOf) {
        if (list >= 0)
            place = sizes[list]++;
    }
    QList<QList<KanbanCard>> lists(sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        if (i < reusable.size())
            lists[i] = std::move(reusable[i]);
        lists[i].resize(sizes.at(i));
    }
    reusable.clear();
    inRowOrder.forEach([&](qsizetype index, qint64 row) {
        const auto [list, place] = placeOf[size_t(index)];
        if (list >= 0)
            fillCard(lists[list][place], *table.recordID(row), row);
    });
    return lists;
}

} // namespace

const KanbanBoard& StoreKanban::kanbanBoard()
{
    const std::optional<SpreadsheetSheet> table = m_areas.views().normalizedActiveTable();
    if (!table)
        return m_builds.replaceKept(m_cachedBoard, KanbanBoard {});
    const SheetView& view = table->activeView();
    const RecordViewSnapshotRevision revision = m_areas.visibleGrid().recordViewSnapshotRevision(*table, view);
    if (m_cachedBoard && m_cachedRevision == revision)
        return *m_cachedBoard;
    if (m_cachedBoard) {
        m_builds.replaceKept(m_staleBoard, *std::exchange(m_cachedBoard, std::nullopt));
        m_staleRevision = m_cachedRevision;
    }
    if (BoardStateBuilds::buildsInBackground(*table))
        return loadingBoard(*table, view, revision);
    // Only the same board's cards are refilled; another's (a large table's, say) go on the pool.
    if (m_staleBoard && (!m_staleRevision || !BoardStateBuilds::sameBoard(*m_staleRevision, revision)))
        m_builds.release(*std::exchange(m_staleBoard, std::nullopt));
    m_cachedRevision = revision;
    m_staleRevision.reset();
    return m_builds.replaceKept(m_cachedBoard, buildKanbanBoard(*table, view));
}

KanbanBoard StoreKanban::buildKanbanBoard(const SpreadsheetSheet& table, const SheetView& view)
{
    return boardOf(table, view, reusableCardLists(std::exchange(m_staleBoard, std::nullopt)),
        [&] { return m_areas.visibleGrid().recordViewRows(table, view); });
}

const KanbanBoard& StoreKanban::loadingBoard(
    const SpreadsheetSheet& table, const SheetView& view, const RecordViewSnapshotRevision& revision)
{
    if (!m_builds.isBuilding(revision)) {
        m_builds.start<KanbanBoard>(
            revision,
            [table, view](const std::atomic<bool>& cancelled) {
                return boardOf(table, view, {}, [&] {
                    QList<qint64> rows = StoreVisibleGrid::memoryRecordViewRows(table, view);
                    return cancelled.load() ? QList<qint64> {} : rows;
                });
            },
            [this, revision](KanbanBoard&& board) { applyBuilt(std::move(board), revision); });
    }
    // The last board of the same settings stays up while it is worked out again (its cards
    // hand over their records, never their places); else the columns come first, without cards.
    if (!m_staleBoard || !m_staleRevision || !BoardStateBuilds::sameBoard(*m_staleRevision, revision)) {
        if (m_staleBoard)
            m_builds.release(*std::exchange(m_staleBoard, std::nullopt));
        m_staleBoard = boardOf(table, view, {}, [] { return QList<qint64> {}; });
        m_staleRevision = revision;
    }
    m_staleBoard->isLoading = true;
    return *m_staleBoard;
}

void StoreKanban::applyBuilt(KanbanBoard&& board, const RecordViewSnapshotRevision& revision)
{
    const std::optional<SpreadsheetSheet> table = m_areas.views().normalizedActiveTable();
    // Built for content or settings that changed meanwhile: the board's next ask builds again.
    if (!table || m_areas.visibleGrid().recordViewSnapshotRevision(*table, table->activeView()) != revision)
        return;
    if (m_staleBoard)
        m_builds.release(*std::exchange(m_staleBoard, std::nullopt));
    if (m_cachedBoard)
        m_builds.release(*std::exchange(m_cachedBoard, std::nullopt));
    m_staleRevision.reset();
    m_cachedBoard = std::move(board);
    m_cachedRevision = revision;
}

KanbanBoard StoreKanban::boardOf(const SpreadsheetSheet& table, const SheetView& view,
    QList<QList<KanbanCard>> reusable, const std::function<QList<qint64>()>& rows)
{
    KanbanBoard board;
    const std::optional<QUuid>& groupFieldID = view.kanban.groupFieldID;
    const qsizetype groupIndex = groupFieldID ? table.fieldIDs().indexOf(*groupFieldID) : -1;
    // A multiple-select field never groups a board: a card sits in one column.
    if (view.type != SheetViewType::kanban || groupIndex < 0
        || table.columnType(groupIndex + 1) != SheetColumnType::singleSelect)
        return board;
    const qint64 groupColumn = groupIndex + 1;
    board.groupFieldID = groupFieldID;
    board.groupFieldName = StoreViews::columnTitle(groupColumn, table);
    board.needsGroupingField = false;
    board.canAddColumns = true;

    const QList<SelectOption> options
        = SelectCellText::normalizedSelectOptions(SelectCellText::storedOptions(table, groupColumn));
    const qint64 titleColumn = kanbanTitleColumn(table, groupColumn);
    QList<qint64> shown = RecordViewFields::fieldColumns(kanbanVisibleFieldIDs(table, view, groupFieldID), table);
    shown.removeIf([&](qint64 column) { return column == groupColumn || column == titleColumn; });
    if (shown.size() > cardFieldCount)
        shown.resize(cardFieldCount);
    const QList<RecordCardColumn> columns = RecordCardValues::columns(shown, table);
    SheetColumnReader titleCells(table.cells(), titleColumn);
    std::vector<SheetColumnReader> fieldCells = RecordCardValues::readers(columns, table);

    QList<QList<KanbanCard>> cardsByOption = groupedCards(
        rows(), table, groupColumn, options, std::move(reusable), [&](KanbanCard& card, const QUuid& id, qint64 row) {
            card.id = id;
            card.row = row;
            card.title = RecordCardValues::title(RecordCardValues::displayText(row, titleCells), row, table);
            RecordCardValues::fillFields<KanbanCardField>(
                card.fields, row, columns, fieldCells, columns.size(), makeField);
        });
    QList<KanbanCard> uncategorized = cardsByOption.takeLast();

    for (qsizetype i = 0; i < options.size(); ++i) {
        const SelectOption& option = options.at(i);
        const bool hidden = view.kanban.hiddenOptionIDs.contains(option.id);
        KanbanBoardColumn column { UuidText::format(option.id), option.id, option.label, option.label,
            std::move(cardsByOption[i]), hidden };
        (hidden ? board.hiddenColumns : board.columns).append(std::move(column));
    }
    if (!uncategorized.isEmpty() || board.columns.isEmpty())
        board.columns.append(
            KanbanBoardColumn { QStringLiteral("uncategorized-") + UuidText::format(*groupFieldID), std::nullopt,
                std::nullopt, QStringLiteral("No ") + board.groupFieldName, std::move(uncategorized), false });
    return board;
}

QList<QUuid> StoreKanban::kanbanVisibleFieldIDs(
    const SpreadsheetSheet& table, const SheetView& view, const std::optional<QUuid>& groupFieldID)
{
    QList<QUuid> ids;
    for (const QUuid& id : view.kanban.visibleFieldIDs) {
        const qsizetype index = table.fieldIDs().indexOf(id);
        if (index >= 0 && id != groupFieldID && StoreViews::columnHasNameOrData(index + 1, table))
            ids.append(id);
    }
    return ids.isEmpty() ? defaultKanbanVisibleFieldIDs(table, groupFieldID) : ids;
}

QList<QUuid> StoreKanban::defaultKanbanVisibleFieldIDs(
    const SpreadsheetSheet& table, const std::optional<QUuid>& excluding)
{
    QList<QUuid> ids;
    for (qint64 column = 1; column <= table.fieldIDs().size() && ids.size() < cardFieldCount; ++column) {
        const QUuid& id = table.fieldIDs().at(column - 1);
        if (id != excluding && StoreViews::columnHasNameOrData(column, table))
            ids.append(id);
    }
    return ids;
}

qint64 StoreKanban::kanbanTitleColumn(const SpreadsheetSheet& table, qint64 groupColumn)
{
    return RecordViewFields::primaryTitleColumn(table, groupColumn);
}

KanbanCard StoreKanban::kanbanCard(const QUuid& recordID, qint64 row, const SpreadsheetSheet& table, qint64 titleColumn,
    const QList<qint64>& fieldColumns)
{
    return kanbanCard(recordID, row, table, titleColumn, RecordCardValues::columns(fieldColumns, table));
}

KanbanCard StoreKanban::kanbanCard(const QUuid& recordID, qint64 row, const SpreadsheetSheet& table, qint64 titleColumn,
    const QList<RecordCardColumn>& fieldColumns)
{
    return KanbanCard { recordID, row, RecordViewFields::recordTitle(row, titleColumn, table),
        RecordCardValues::fields<KanbanCardField>(row, fieldColumns, table, fieldColumns.size(), makeField) };
}

void StoreKanban::invalidateState()
{
    // A build under way read what changed before the change.
    m_builds.cancel();
    if (m_cachedBoard) {
        m_builds.replaceKept(m_staleBoard, *std::exchange(m_cachedBoard, std::nullopt));
        m_staleRevision = m_cachedRevision;
    }
    m_cachedRevision.reset();
}

} // namespace zavovoz
