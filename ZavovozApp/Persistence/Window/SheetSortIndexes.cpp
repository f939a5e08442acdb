#include "Persistence/Window/SheetSortIndexes.h"

#include "Model/SheetColumnReader.h"
#include "Model/ViewRowRules.h"
#include "Persistence/Window/ColumnOrderMerge.h"
#include "Persistence/Window/TableCellChanges.h"
#include "Support/FreedMemory.h"
#include "Support/TextServices.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <string_view>

namespace zavovoz {

namespace {

constexpr char textKeyClass = ColumnOrderMerge::textKeyClass;
constexpr char emptyKeyClass = ColumnOrderMerge::emptyKeyClass;

// Hands a record's trimmed comparison text to `use` when it is kept in a column's texts: plain
// ASCII without a zero byte. Whether it was.
template <typename F> bool withPlainText(const Cell* cell, F&& use)
{
    const auto plain = [&](QStringView shown) {
        const QStringView trimmed = TextServices::trimmedView(shown);
        if (!std::all_of(
                trimmed.begin(), trimmed.end(), [](QChar c) { return c.unicode() < 0x80 && c.unicode() != 0; }))
            return false;
        use(trimmed);
        return true;
    };
    return cell ? cell->withShownText(plain) : plain(QStringView());
}

// Adds a record's text to a column's texts, and the zero byte after it.
void appendRecordText(SheetSortIndexes::ColumnTexts& texts, qint32 record, const Cell* cell)
{
    const bool plain = withPlainText(cell, [&](QStringView text) {
        for (const QChar c : text) {
            const char16_t code = c.unicode();
            texts.text.push_back(char(code >= u'A' && code <= u'Z' ? code + (u'a' - u'A') : code));
        }
    });
    if (!plain)
        texts.otherRecords.push_back(record);
    texts.text.push_back('\0');
}

// Where the text after the one starting at `at` starts.
size_t nextTextStart(const std::string& text, size_t at)
{
    const void* end = memchr(text.data() + at, '\0', text.size() - at);
    return size_t(static_cast<const char*>(end) - text.data()) + 1;
}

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
        appendRecordText(next, record, table.cells().cell(CellAddress(row, column)));
        from = record + 1;
        fromOffset = nextTextStart(old.text, at);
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

// A column's sort keys in one buffer, with where each record's key starts.
struct ColumnKeys {
    QByteArray bytes;
    std::vector<quint32> starts; // one a record, then the buffer's size
};

// Twelve bytes, not sixteen: a million records' entries are sorted on several columns at once.
#pragma pack(push, 4)
struct SortEntry {
    quint64 head; // eight bytes of the key after what every key shares: most compares end here
    qint32 record;
};
#pragma pack(pop)
static_assert(sizeof(SortEntry) == 12);

// The key of a record in a column's keys.
class KeyOf {
public:
    explicit KeyOf(const ColumnKeys& keys)
        : m_bytes(keys.bytes.constData())
        , m_starts(keys.starts)
    {
    }
    std::string_view operator()(qint32 record) const
    {
        return std::string_view(
            m_bytes + m_starts[size_t(record)], size_t(m_starts[size_t(record) + 1] - m_starts[size_t(record)]));
    }

private:
    const char* m_bytes;
    const std::vector<quint32>& m_starts;
};

// The keys of a column's records and an entry for each record holding data; false once
// `stale` is set, or past the 32-bit offsets (a column of more keys than that is sorted the
// long way).
bool gatherSortKeys(const SpreadsheetSheet& table, qint64 column, const QList<bool>& holding,
    const std::atomic<bool>& stale, ColumnKeys& keys, std::vector<SortEntry>& entries)
{
    const qint64 first = table.firstRecordRow();
    const SheetColumnType type = ViewRowRules::viewColumnType(column, table);
    const auto stored = table.columnTypes().constFind(column);
    const std::optional<QString> buttonLabel
        = stored != table.columnTypes().cend() && *stored == SheetColumnType::button
        ? std::optional<QString>(ViewRowRules::buttonComparisonText(table.fieldOptions().value(column)))
        : std::nullopt;
    keys.bytes.reserve(holding.size() * 24);
    keys.starts.reserve(size_t(holding.size()) + 1);
    entries.reserve(size_t(holding.size()));
    SheetColumnReader reader(table.cells(), column);
    for (qsizetype record = 0; record < holding.size(); ++record) {
        if ((record & 4095) == 0 && stale.load(std::memory_order_relaxed))
            return false;
        if (keys.bytes.size() > std::numeric_limits<quint32>::max())
            return false;
        keys.starts.push_back(quint32(keys.bytes.size()));
        if (!holding[record])
            continue;
        const Cell* cell = buttonLabel ? nullptr : reader.cell(first + record);
        const auto append = [&](QStringView text) {
            ViewRowRules::appendSortKey(keys.bytes, type, ViewSortDirection::ascending, text);
        };
        if (buttonLabel)
            append(*buttonLabel);
        else if (!cell)
            append(QStringView());
        else
            cell->withShownText(append);
        entries.push_back({ 0, qint32(record) });
    }
    if (keys.bytes.size() > std::numeric_limits<quint32>::max())
        return false;
    keys.starts.push_back(quint32(keys.bytes.size()));
    return true;
}

// Each entry's head: the eight bytes of its key after what every key shares.
void setSortHeads(std::vector<SortEntry>& entries, const KeyOf& keyOf)
{
    size_t shared = entries.empty() ? 0 : keyOf(entries.front().record).size();
    for (const SortEntry& entry : entries) {
        const std::string_view key = keyOf(entry.record);
        const std::string_view head = keyOf(entries.front().record);
        size_t i = 0;
        const size_t limit = std::min(shared, key.size());
        while (i < limit && key[i] == head[i])
            ++i;
        shared = i;
    }
    for (SortEntry& entry : entries) {
        const std::string_view key = keyOf(entry.record);
        for (size_t i = shared; i < shared + 8; ++i)
            entry.head = (entry.head << 8) | (i < key.size() ? quint8(key[i]) : 0);
    }
}

// False once `stale` is set.
bool sortEntries(std::vector<SortEntry>& entries, const KeyOf& keyOf, const std::atomic<bool>& stale)
{
    struct Stopped { };
    try {
        quint32 compares = 0;
        std::sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
            if ((++compares & 0xFFFF) == 0 && stale.load(std::memory_order_relaxed))
                throw Stopped();
            if (a.head != b.head)
                return a.head < b.head;
            const std::string_view x = keyOf(a.record);
            const std::string_view y = keyOf(b.record);
            const int order = x.compare(y);
            return order != 0 ? order < 0 : a.record < b.record;
        });
    } catch (const Stopped&) {
        return false;
    }
    return true;
}

SheetSortIndexes::ColumnOrder columnOrderOf(const std::vector<SortEntry>& entries, const KeyOf& keyOf)
{
    SheetSortIndexes::ColumnOrder order;
    order.ascending.reserve(entries.size());
    order.runStarts.reserve(entries.size());
    order.textStart = order.emptyStart = qsizetype(entries.size());
    for (qsizetype position = 0; position < qsizetype(entries.size()); ++position) {
        const qint32 record = entries[size_t(position)].record;
        order.ascending.push_back(record);
        const std::string_view key = keyOf(record);
        order.runStarts.pushBack(position == 0 || key != keyOf(entries[size_t(position) - 1].record));
        const char kind = key.empty() ? emptyKeyClass : key.front();
        if (kind == textKeyClass && order.textStart == qsizetype(entries.size()))
            order.textStart = position;
        if (kind == emptyKeyClass && order.emptyStart == qsizetype(entries.size())) {
            order.emptyStart = position;
            order.textStart = std::min(order.textStart, position);
        }
    }
    return order;
}

} // namespace

size_t SheetSortIndexes::ColumnTexts::start(qsizetype record) const
{
    if (record >= records)
        return text.size();
    size_t at = sampledStarts[size_t(record / sampleStep)];
    for (qsizetype passed = record % sampleStep; passed > 0; --passed)
        at = nextTextStart(text, at);
    return at;
}

SheetSortIndexes& SheetSortIndexes::shared()
{
    static SheetSortIndexes indexes;
    return indexes;
}

void SheetSortIndexes::stopBuilds()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        for (const Indexes& indexes : std::as_const(m_tables))
            indexes.stale->store(true);
        m_tables.clear();
    }
    m_followed.notify_all();
    m_pool.waitForDone();
    m_followPool.waitForDone();
}

SheetSortIndexes::SheetSortIndexes()
{
    // Columns are built side by side, but never on every core: the window asks for its rows
    // meanwhile.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 4, 1, 3));
    m_followPool.setMaxThreadCount(1);
    // A build still running when the process ends would read what the exit has already torn
    // down (the application's and other statics' state): builds stop with the application
    // object, before any static goes.
    qAddPostRoutine([] { shared().stopBuilds(); });
}

SheetSortIndexes::~SheetSortIndexes() { stopBuilds(); }

SheetSortIndexes::Content SheetSortIndexes::Content::of(const SpreadsheetSheet& table)
{
    return { table.cellsRevision(), table.recordIDs().size(), table.firstRecordRow(), table.columnCountHint(),
        table.columnTypes(), table.fieldOptions() };
}

void SheetSortIndexes::prepare(const SpreadsheetSheet& table)
{
    const Content content = Content::of(table);
    auto stale = std::make_shared<std::atomic<bool>>(false);
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_tables.constFind(table.id());
        if (found != m_tables.cend() && found->content == content)
            return;
        if (found != m_tables.cend())
            found->stale->store(true);
        m_tables.insert(
            table.id(), Indexes { content, stale, std::nullopt, nullptr, {}, {}, std::nullopt, std::nullopt, table });
    }
    // A lookup waiting for an edit to be followed finds the entry gone.
    m_followed.notify_all();
    m_pool.start([this, table, content, stale] { build(table, content, stale); });
}

void SheetSortIndexes::build(
    const SpreadsheetSheet& table, const Content& content, std::shared_ptr<std::atomic<bool>> stale)
{
    if (stale->load())
        return;
    QList<qint64> rows(table.recordIDs().size(), 0);
    std::iota(rows.begin(), rows.end(), table.firstRecordRow());
    const QList<bool> holding = ViewRowRules::rowsHoldData(rows, table);
    auto withoutData = std::make_shared<std::vector<qint32>>();
    for (qsizetype record = 0; record < holding.size(); ++record) {
        if (!holding[record])
            withoutData->push_back(qint32(record));
    }
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_tables.find(table.id());
        if (stale->load() || found == m_tables.end() || found->content != content)
            return;
        found->holding = holding;
        found->withoutData = std::move(withoutData);
    }
    for (qint64 column = 1; column <= table.columnCountHint(); ++column) {
        m_pool.start([this, table, stale, holding, column] {
            if (stale->load())
                return;
            // A table that leaves, or the application's end, stops the column being built.
            if (std::optional<ColumnOrder> built = buildColumn(table, column, holding, *stale))
                installOrder(table, holding, column, std::make_shared<const ColumnOrder>(std::move(*built)), stale);
            // A column's build frees tens of megabytes at a million records.
            FreedMemory::giveBack();
        });
    }
    // The texts come after every order: a sorted view waits for its order, a filter that finds
    // no texts yet is still answered the long way.
    for (qint64 column = 1; column <= table.columnCountHint(); ++column) {
        m_pool.start([this, table, stale, column] {
            if (stale->load())
                return;
            std::optional<ColumnTexts> texts = buildTexts(table, column, *stale);
            if (!texts)
                return;
            installTexts(table, column, std::make_shared<const ColumnTexts>(std::move(*texts)), stale);
            // A column's build frees tens of megabytes at a million records.
            FreedMemory::giveBack();
        });
    }
}

std::optional<SheetSortIndexes::ColumnTexts> SheetSortIndexes::buildTexts(
    const SpreadsheetSheet& table, qint64 column, const std::atomic<bool>& stale)
{
    // A button column compares its label, not its cells; a column of numbers or dates is
    // filtered by its values, and rarely by its texts, which are not worth the memory.
    const auto type = table.columnTypes().constFind(column);
    if ((type != table.columnTypes().cend() && *type == SheetColumnType::button)
        || !ViewRowRules::keysAsText(ViewRowRules::viewColumnType(column, table)))
        return std::nullopt;
    const qint64 first = table.firstRecordRow();
    const qsizetype count = table.recordIDs().size();
    ColumnTexts texts;
    texts.records = count;
    texts.sampledStarts.reserve(size_t(count / ColumnTexts::sampleStep) + 1);
    // Sized first: a buffer grown as it fills would hold its old and new blocks at once, half
    // again the column's texts, while other columns are built beside it.
    {
        size_t bytes = 0;
        SheetColumnReader sizing(table.cells(), column);
        for (qsizetype record = 0; record < count; ++record) {
            if ((record & 4095) == 0 && stale.load(std::memory_order_relaxed))
                return std::nullopt;
            withPlainText(sizing.cell(first + record), [&](QStringView text) { bytes += size_t(text.size()); });
            ++bytes;
        }
        if (bytes > std::numeric_limits<quint32>::max() / 2)
            return std::nullopt;
        texts.text.reserve(bytes);
    }
    SheetColumnReader reader(table.cells(), column);
    for (qsizetype record = 0; record < count; ++record) {
        if ((record & 4095) == 0 && stale.load(std::memory_order_relaxed))
            return std::nullopt;
        // Offsets are 32 bits: a column of more text than that is searched the long way.
        if (texts.text.size() > std::numeric_limits<quint32>::max() / 2)
            return std::nullopt;
        if (record % ColumnTexts::sampleStep == 0)
            texts.sampledStarts.push_back(quint32(texts.text.size()));
        appendRecordText(texts, qint32(record), reader.cell(first + record));
    }
    return texts;
}

std::optional<SheetSortIndexes::ColumnOrder> SheetSortIndexes::buildColumn(
    const SpreadsheetSheet& table, qint64 column, const QList<bool>& holding, const std::atomic<bool>& stale)
{
    // Ordered by the keys every view road sorts by (ViewRowRules::appendSortKey) and, between
    // equal keys, by record, as ViewRowRules::sortedRowsHoldingData orders them: one total
    // order, so the same records come out. Its keys are kept in one buffer, since a million
    // records' sort runs on several columns at once, beside the table.
    ColumnKeys keys;
    std::vector<SortEntry> entries;
    if (!gatherSortKeys(table, column, holding, stale, keys, entries))
        return std::nullopt;
    const KeyOf keyOf(keys);
    setSortHeads(entries, keyOf);
    if (!sortEntries(entries, keyOf, stale))
        return std::nullopt;
    return columnOrderOf(entries, keyOf);
}

std::optional<QList<qint64>> SheetSortIndexes::sortedRows(const SpreadsheetSheet& table, const ViewSortRule& rule)
{
    const std::optional<std::vector<qint32>> places = sortedPlaces(table, rule);
    if (!places)
        return std::nullopt;
    const qint64 first = table.firstRecordRow();
    QList<qint64> rows;
    rows.reserve(qsizetype(places->size()));
    for (const qint32 place : *places)
        rows.append(first + place);
    return rows;
}

std::optional<std::vector<qint32>> SheetSortIndexes::sortedPlaces(
    const SpreadsheetSheet& table, const ViewSortRule& rule, const std::vector<char>* keep)
{
    const qint64 column = std::max<qint64>(rule.column, 1);
    std::shared_ptr<const ColumnOrder> order;
    std::shared_ptr<const std::vector<qint32>> withoutData;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        const Indexes* found = current(lock, table.id(), Content::of(table));
        if (!found || !found->holding)
            return std::nullopt;
        order = found->columns.value(column);
        withoutData = found->withoutData;
    }
    if (!order || !withoutData || rule.column != column)
        return std::nullopt;

    std::vector<qint32> places;
    places.reserve(keep ? 0 : order->ascending.size() + withoutData->size());
    const auto add = [&](qint32 place) {
        if (!keep || (*keep)[size_t(place)])
            places.push_back(place);
    };
    if (rule.direction == ViewSortDirection::ascending) {
        for (const qint32 record : order->ascending)
            add(record);
    } else {
        // A descending key is the ascending one with every byte after its kind turned over:
        // within each kind the runs of equal keys come in reverse, each run still by row, and
        // empty keys stay last.
        const RunStartFlags& starts = order->runStarts;
        const auto reversedRuns = [&](qsizetype from, qsizetype to) {
            qsizetype end = to;
            for (qsizetype run = to - 1; run >= from; --run) {
                if (run != from && !starts.at(size_t(run)))
                    continue;
                for (qsizetype position = run; position < end; ++position)
                    add(order->ascending[size_t(position)]);
                end = run;
            }
        };
        reversedRuns(0, order->textStart);
        reversedRuns(order->textStart, order->emptyStart);
        for (qsizetype position = order->emptyStart; position < qsizetype(order->ascending.size()); ++position)
            add(order->ascending[size_t(position)]);
    }
    // A filtered view shows only records holding data.
    if (!keep)
        places.insert(places.end(), withoutData->cbegin(), withoutData->cend());
    return places;
}

std::optional<QList<bool>> SheetSortIndexes::recordsHoldingData(const SpreadsheetSheet& table)
{
    std::unique_lock<std::mutex> lock(m_lock);
    const Indexes* found = current(lock, table.id(), Content::of(table));
    return found ? found->holding : std::nullopt;
}

const SheetSortIndexes::Indexes* SheetSortIndexes::current(
    std::unique_lock<std::mutex>& lock, const QUuid& tableID, const Content& content)
{
    for (;;) {
        const auto found = m_tables.constFind(tableID);
        if (found == m_tables.cend())
            return nullptr;
        if (found->content == content)
            return &*found;
        if (found->following != content)
            return nullptr;
        m_followed.wait(lock);
    }
}

std::shared_ptr<const SheetSortIndexes::ColumnOrder> SheetSortIndexes::columnOrder(
    const SpreadsheetSheet& table, qint64 column)
{
    std::unique_lock<std::mutex> lock(m_lock);
    const Indexes* found = current(lock, table.id(), Content::of(table));
    return found && found->holding ? found->columns.value(column) : nullptr;
}

std::shared_ptr<const SheetSortIndexes::ColumnTexts> SheetSortIndexes::columnTexts(
    const SpreadsheetSheet& table, qint64 column)
{
    std::unique_lock<std::mutex> lock(m_lock);
    const Indexes* found = current(lock, table.id(), Content::of(table));
    return found ? found->texts.value(column) : nullptr;
}

void SheetSortIndexes::remove(const QList<QUuid>& tableIDs)
{
    QList<Indexes> leaving;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        for (const QUuid& id : tableIDs) {
            const auto found = m_tables.find(id);
            if (found == m_tables.end())
                continue;
            found->stale->store(true);
            leaving.append(std::move(*found));
            m_tables.erase(found);
        }
    }
    m_followed.notify_all();
    // A million records' indexes take a moment to free; not under the lock.
    leaving.clear();
}

void SheetSortIndexes::waitForBuilds()
{
    // A follow that cannot move the records starts a build.
    m_followPool.waitForDone();
    m_pool.waitForDone();
}

namespace {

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
