// How a large table's indexes follow an edit of its cells: each column's order and texts are
// brought from the content they were built for to the edited one, the moved records only, and
// a column built while the edit landed is brought to it as it comes in.

#include "Persistence/Window/SheetSortIndexes.h"

#include "Model/ViewRowRules.h"
#include "Persistence/Window/ColumnOrderMerge.h"
#include "Persistence/Window/SheetSortIndexTexts.h"
#include "Persistence/Window/TableCellChanges.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace zavovoz {

namespace {

// A column's texts with the records of `rows` (ascending) as `table` has them, the others
// copied in stretches; none past the 32-bit offsets.
std::optional<SheetSortIndexes::ColumnTexts> followedTexts(
    const SheetSortIndexes::ColumnTexts& old, const SpreadsheetSheet& table, qint64 column, const QList<qint64>& rows)
{
    constexpr qsizetype step = SheetSortIndexes::ColumnTexts::sampleStep;
    const qint64 first = table.firstRecordRow();
    SheetSortIndexes::ColumnTexts next;
    next.records = old.records;
    next.text.reserve(old.text.size() + 64);
    next.sampledStarts.reserve(old.sampledStarts.size());
    next.otherRecords.reserve(old.otherRecords.size() + size_t(rows.size()));
    auto other = old.otherRecords.cbegin();
    qint32 from = 0; // the first record not yet in `next`
    size_t fromOffset = 0; // where its text starts in `old`
    const auto copyUpTo = [&](qint32 end, size_t endOffset) {
        const qint64 shift = qint64(next.text.size()) - qint64(fromOffset);
        for (qsizetype sample = (from + step - 1) / step; sample * step < end; ++sample)
            next.sampledStarts.push_back(quint32(qint64(old.sampledStarts[size_t(sample)]) + shift));
        next.text.append(old.text, fromOffset, endOffset - fromOffset);
        for (; other != old.otherRecords.cend() && *other < end; ++other)
            next.otherRecords.push_back(*other);
    };
    for (const qint64 row : rows) {
        const qint32 record = qint32(row - first);
        const size_t at = old.start(record);
        copyUpTo(record, at);
        if (other != old.otherRecords.cend() && *other == record)
            ++other;
        if (record % step == 0)
            next.sampledStarts.push_back(quint32(next.text.size()));
        SheetSortIndexTexts::appendRecordText(next, record, table.cells().cell(CellAddress(row, column)));
        from = record + 1;
        fromOffset = SheetSortIndexTexts::nextTextStart(old.text, at);
    }
    copyUpTo(qint32(old.records), old.text.size());
    if (next.text.size() > std::numeric_limits<quint32>::max() / 2)
        return std::nullopt;
    return next;
}

QByteArray ascendingKey(const SpreadsheetSheet& table, SheetColumnType type, qint64 row, qint64 column)
{
    return ViewRowRules::sortKey(
        type, ViewSortDirection::ascending, ViewRowRules::viewComparisonText(table, row, column));
}

// The texts of a column follow the cells of it that were edited; a column whose texts cannot
// follow loses them.
void followColumnTexts(QHash<qint64, std::shared_ptr<const SheetSortIndexes::ColumnTexts>>& texts,
    const SheetSortIndexes::ColumnTexts& kept, const SpreadsheetSheet& before, const SpreadsheetSheet& after,
    qint64 column, const QList<qint64>& changed)
{
    QList<qint64> edited;
    for (const qint64 row : changed) {
        const Cell* was = before.cells().cell(CellAddress(row, column));
        const Cell* is = after.cells().cell(CellAddress(row, column));
        if ((was == nullptr) != (is == nullptr) || (was && *was != *is))
            edited.append(row);
    }
    if (edited.isEmpty())
        return;
    std::optional<SheetSortIndexes::ColumnTexts> next = followedTexts(kept, after, column, edited);
    if (next)
        texts.insert(column, std::make_shared<const SheetSortIndexes::ColumnTexts>(std::move(*next)));
    else
        texts.remove(column);
}

// The changed rows whose place in a column's order may move.
QList<qint64> movingRows(const QList<qint64>& changed, const QSet<qint64>& holdingChanged,
    const SpreadsheetSheet& before, const SpreadsheetSheet& after, qint64 column)
{
    QList<qint64> moving;
    for (const qint64 row : changed)
        if (holdingChanged.contains(row)
            || ViewRowRules::viewComparisonText(before, row, column)
                != ViewRowRules::viewComparisonText(after, row, column))
            moving.append(row);
    return moving;
}

// The column's order with the records of `moving` moved from their keys in `before` to those in
// `after`, all in one pass over the order; none where a record is not where its old keys put it.
std::optional<SheetSortIndexes::ColumnOrder> movedRecords(const SheetSortIndexes::ColumnOrder& order,
    const QList<qint64>& moving, const SpreadsheetSheet& before, const SpreadsheetSheet& after,
    const QList<bool>& wasHolding, const QList<bool>& isHolding, SheetColumnType type, qint64 column)
{
    const qint64 first = after.firstRecordRow();
    std::vector<qint32> leaving;
    std::vector<qint32> entering;
    for (const qint64 row : moving) {
        const qint32 place = qint32(row - first);
        if (wasHolding.at(place))
            leaving.push_back(place);
        if (isHolding.at(place))
            entering.push_back(place);
    }
    // A record's key is asked for by each search that passes it: each is worked out once.
    const auto keysOf = [&](const SpreadsheetSheet& table) {
        return [&table, type, column, first, keys = std::make_shared<QHash<qint32, QByteArray>>()](qint32 place) {
            auto found = keys->constFind(place);
            if (found == keys->cend())
                found = keys->insert(place, ascendingKey(table, type, first + place, column));
            return *found;
        };
    };
    return ColumnOrderMerge::moved(order, isHolding.size(), leaving, keysOf(before), entering, keysOf(after));
}

} // namespace

void SheetSortIndexes::installBuilt(SpreadsheetSheet builtFrom, const std::shared_ptr<std::atomic<bool>>& stale,
    const KeepBuilt& keep, const BringBuilt& bring)
{
    for (;;) {
        const Content builtFor = Content::of(builtFrom);
        SpreadsheetSheet now;
        QList<bool> nowHolding;
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            const auto found = m_tables.find(builtFrom.id());
            // A build started anew for the table has a flag of its own.
            if (stale->load() || found == m_tables.end() || found->stale != stale || !found->table || !found->holding)
                return;
            if (found->content == builtFor) {
                keep(*found);
                return;
            }
            now = *found->table;
            nowHolding = *found->holding;
        }
        const std::optional<QList<qint64>> changed = TableCellChanges::onlyCellsDiffer(builtFrom, now)
            ? TableCellChanges::changedRecordRows(builtFrom, now, TableCellChanges::Moves::inOnePass)
            : std::nullopt;
        if (!changed || !bring(builtFrom, now, nowHolding, *changed))
            return;
        builtFrom = now;
    }
}

void SheetSortIndexes::installOrder(const SpreadsheetSheet& builtFrom, QList<bool> builtHolding, qint64 column,
    std::shared_ptr<const ColumnOrder> order, const std::shared_ptr<std::atomic<bool>>& stale)
{
    installBuilt(
        builtFrom, stale, [&](Indexes& indexes) { indexes.columns.insert(column, order); },
        [&](const SpreadsheetSheet& from, const SpreadsheetSheet& to, const QList<bool>& toHolding,
            const QList<qint64>& changed) {
            const SheetColumnType type = ViewRowRules::viewColumnType(column, to);
            // A follow of such an edit builds the table anew.
            if (type != ViewRowRules::viewColumnType(column, from))
                return false;
            const qint64 first = to.firstRecordRow();
            QSet<qint64> holdingChanged;
            for (const qint64 row : changed)
                if (builtHolding.at(row - first) != toHolding.at(row - first))
                    holdingChanged.insert(row);
            const QList<qint64> moving = movingRows(changed, holdingChanged, from, to, column);
            if (!moving.isEmpty()) {
                std::optional<ColumnOrder> moved
                    = movedRecords(*order, moving, from, to, builtHolding, toHolding, type, column);
                if (!moved)
                    return false;
                order = std::make_shared<const ColumnOrder>(std::move(*moved));
            }
            builtHolding = toHolding;
            return true;
        });
}

void SheetSortIndexes::installTexts(const SpreadsheetSheet& builtFrom, qint64 column,
    std::shared_ptr<const ColumnTexts> texts, const std::shared_ptr<std::atomic<bool>>& stale)
{
    installBuilt(
        builtFrom, stale, [&](Indexes& indexes) { indexes.texts.insert(column, texts); },
        [&](const SpreadsheetSheet& from, const SpreadsheetSheet& to, const QList<bool>&,
            const QList<qint64>& changed) {
            QHash<qint64, std::shared_ptr<const ColumnTexts>> followed { { column, texts } };
            followColumnTexts(followed, *texts, from, to, column, changed);
            texts = followed.value(column);
            return texts != nullptr;
        });
}

void SheetSortIndexes::follow(const SpreadsheetSheet& before, const SpreadsheetSheet& after)
{
    const Content from = Content::of(before);
    const Content to = Content::of(after);
    if (from == to || before.id() != after.id())
        return;
    bool rebuild = false;
    SpreadsheetSheet held = before;
    Content heldFor = from;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_tables.find(after.id());
        // A table without indexes has none to follow.
        if (found == m_tables.end() || found->content == to || found->following == to)
            return;
        // An edit following another waits for it on the one follow thread. One told of from
        // another content than theirs (a window made of a content the indexes never saw, or of
        // an older one) is followed from their own: a follow of it costs the cells that differ,
        // a build every record of every column. Where more than cells differ, the follow builds.
        const Content& ownContent = found->following ? *found->following : found->content;
        const std::optional<SpreadsheetSheet>& own = found->following ? found->followingTable : found->table;
        if (ownContent != from && own) {
            held = *own;
            heldFor = ownContent;
        }
        rebuild = !found->holding || heldFor != ownContent;
        if (!rebuild) {
            found->following = to;
            found->followingTable = after;
        }
    }
    if (rebuild) {
        prepare(after);
        return;
    }
    m_followPool.start([this, held, after, heldFor, to] { followFrom(held, after, heldFor, to); });
}

void SheetSortIndexes::followFrom(
    const SpreadsheetSheet& before, const SpreadsheetSheet& after, const Content& from, const Content& to)
{
    std::optional<Indexes> moved;
    QList<qint64> heldColumns;
    QList<qint64> heldTexts;
    QList<bool> heldHolding;
    {
        std::optional<Indexes> held;
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            const auto found = m_tables.constFind(after.id());
            if (found != m_tables.cend() && found->content == from)
                held = *found;
        }
        const std::optional<QList<qint64>> changed = TableCellChanges::onlyCellsDiffer(before, after)
            ? TableCellChanges::changedRecordRows(before, after, TableCellChanges::Moves::inOnePass)
            : std::nullopt;
        if (held && changed) {
            heldColumns = held->columns.keys();
            heldTexts = held->texts.keys();
            if (held->holding)
                heldHolding = *held->holding;
            moved = followed(*held, before, after, *changed);
        }
    }
    bool rebuild = false;
    // What builds installed while this edit was followed: they are of `before`'s content.
    QList<std::pair<qint64, std::shared_ptr<const ColumnOrder>>> arrivedOrders;
    QList<std::pair<qint64, std::shared_ptr<const ColumnTexts>>> arrivedTexts;
    std::shared_ptr<std::atomic<bool>> stale;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_tables.find(after.id());
        if (found != m_tables.end()) {
            if (moved && found->content == from) {
                for (auto order = found->columns.cbegin(); order != found->columns.cend(); ++order) {
                    if (!heldColumns.contains(order.key()))
                        arrivedOrders.append({ order.key(), order.value() });
                }
                for (auto text = found->texts.cbegin(); text != found->texts.cend(); ++text) {
                    if (!heldTexts.contains(text.key()))
                        arrivedTexts.append({ text.key(), text.value() });
                }
                stale = found->stale;
                found->content = to;
                found->table = after;
                found->holding = std::move(moved->holding);
                found->withoutData = std::move(moved->withoutData);
                found->columns = std::move(moved->columns);
                found->texts = std::move(moved->texts);
            } else if (found->content != to) {
                rebuild = true;
            }
            if (found->following == to) {
                found->following.reset();
                found->followingTable.reset();
            }
        }
    }
    m_followed.notify_all();
    for (auto& [column, order] : arrivedOrders)
        installOrder(before, heldHolding, column, std::move(order), stale);
    for (auto& [column, texts] : arrivedTexts)
        installTexts(before, column, std::move(texts), stale);
    if (rebuild)
        prepare(after);
}

std::optional<SheetSortIndexes::Indexes> SheetSortIndexes::followed(
    const Indexes& indexes, const SpreadsheetSheet& before, const SpreadsheetSheet& after, const QList<qint64>& changed)
{
    // A column whose order is still being built is brought to the edit when it comes in.
    if (!indexes.holding || !indexes.withoutData)
        return std::nullopt;
    Indexes result = indexes;
    const QSet<qint64> holdingChanged = followHolding(result, indexes, after, changed);
    for (qint64 column = 1; column <= after.columnCountHint(); ++column) {
        const std::shared_ptr<const ColumnOrder> kept = indexes.columns.value(column);
        const SheetColumnType type = ViewRowRules::viewColumnType(column, after);
        // A type read from the column's first cells may change with them, and with it every key.
        if (type != ViewRowRules::viewColumnType(column, before))
            return std::nullopt;
        if (const std::shared_ptr<const ColumnTexts> texts = indexes.texts.value(column))
            followColumnTexts(result.texts, *texts, before, after, column, changed);
        if (!kept)
            continue;
        const QList<qint64> moving = movingRows(changed, holdingChanged, before, after, column);
        if (moving.isEmpty())
            continue;
        std::optional<ColumnOrder> order
            = movedRecords(*kept, moving, before, after, *indexes.holding, *result.holding, type, column);
        if (!order)
            return std::nullopt;
        result.columns.insert(column, std::make_shared<const ColumnOrder>(std::move(*order)));
    }
    return result;
}

QSet<qint64> SheetSortIndexes::followHolding(
    Indexes& result, const Indexes& indexes, const SpreadsheetSheet& after, const QList<qint64>& changed)
{
    const qint64 first = after.firstRecordRow();
    QSet<qint64> holdingChanged;
    for (const qint64 row : changed)
        if (indexes.holding->at(row - first) != ViewRowRules::rowHasData(row, after))
            holdingChanged.insert(row);
    if (!holdingChanged.isEmpty()) {
        QList<bool>& holding = *result.holding;
        auto withoutData = std::make_shared<std::vector<qint32>>(*indexes.withoutData);
        for (const qint64 row : std::as_const(holdingChanged)) {
            const qint32 place = qint32(row - first);
            holding[place] = !holding[place];
            const auto at = std::lower_bound(withoutData->begin(), withoutData->end(), place);
            if (holding[place] && at != withoutData->end() && *at == place)
                withoutData->erase(at);
            else if (!holding[place])
                withoutData->insert(at, place);
        }
        result.withoutData = std::move(withoutData);
    }
    return holdingChanged;
}

} // namespace zavovoz
