#include "Persistence/Window/SheetSortIndexes.h"

#include "Model/SheetColumnReader.h"
#include "Model/ViewRowRules.h"
#include "Persistence/Window/ColumnOrderMerge.h"
#include "Persistence/Window/SheetSortIndexTexts.h"
#include "Support/FreedMemory.h"
#include "Support/TextServices.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstring>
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

} // namespace

namespace SheetSortIndexTexts {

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

} // namespace SheetSortIndexTexts

namespace {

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
        at = SheetSortIndexTexts::nextTextStart(text, at);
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
        SheetSortIndexTexts::appendRecordText(texts, qint32(record), reader.cell(first + record));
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

} // namespace zavovoz
