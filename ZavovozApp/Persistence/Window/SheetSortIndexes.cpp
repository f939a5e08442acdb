#include "Persistence/Window/SheetSortIndexes.h"

#include "Model/SheetColumnReader.h"
#include "Model/ViewRowRules.h"
#include "Support/TextServices.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <limits>
#include <numeric>

namespace zavovoz {

namespace {

// The first byte of a sort key says its kind: a value read from the text, a text, or empty.
constexpr char textKeyClass = 0x02;
constexpr char emptyKeyClass = char(0xFF);

} // namespace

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
    m_pool.waitForDone();
}

SheetSortIndexes::SheetSortIndexes()
{
    // Columns are built side by side, but never on every core: the window asks for its rows
    // meanwhile.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 4, 1, 3));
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
        m_tables.insert(table.id(), Indexes { content, stale, std::nullopt, nullptr, {}, {} });
    }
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
        m_pool.start([this, table, content, stale, holding, column] {
            if (stale->load())
                return;
            // A table that leaves, or the application's end, stops the column being built.
            auto order = std::make_shared<const ColumnOrder>(buildColumn(table, column, holding, *stale));
            const std::lock_guard<std::mutex> lock(m_lock);
            const auto found = m_tables.find(table.id());
            if (!stale->load() && found != m_tables.end() && found->content == content)
                found->columns.insert(column, std::move(order));
        });
    }
    // The texts come after every order: a sorted view waits for its order, a filter that finds
    // no texts yet is still answered the long way.
    for (qint64 column = 1; column <= table.columnCountHint(); ++column) {
        m_pool.start([this, table, content, stale, column] {
            if (stale->load())
                return;
            std::optional<ColumnTexts> texts = buildTexts(table, column, *stale);
            if (!texts)
                return;
            auto built = std::make_shared<const ColumnTexts>(std::move(*texts));
            const std::lock_guard<std::mutex> lock(m_lock);
            const auto found = m_tables.find(table.id());
            if (!stale->load() && found != m_tables.end() && found->content == content)
                found->texts.insert(column, std::move(built));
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
    texts.starts.reserve(size_t(count) + 1);
    SheetColumnReader reader(table.cells(), column);
    for (qsizetype record = 0; record < count; ++record) {
        if ((record & 4095) == 0 && stale.load(std::memory_order_relaxed))
            return std::nullopt;
        // Offsets are 32 bits: a column of more text than that is searched the long way.
        if (texts.text.size() > std::numeric_limits<quint32>::max() / 2)
            return std::nullopt;
        texts.starts.push_back(quint32(texts.text.size()));
        const Cell* cell = reader.cell(first + record);
        const QStringView shown = !cell ? QStringView()
            : cell->computedValue()     ? QStringView(*cell->computedValue())
                                        : QStringView(cell->rawValue);
        const QStringView trimmed = TextServices::trimmedView(shown);
        const bool plain = std::all_of(
            trimmed.begin(), trimmed.end(), [](QChar c) { return c.unicode() < 0x80 && c.unicode() != 0; });
        if (plain) {
            for (const QChar c : trimmed) {
                const char16_t code = c.unicode();
                texts.text.push_back(char(code >= u'A' && code <= u'Z' ? code + (u'a' - u'A') : code));
            }
        } else {
            texts.otherRecords.push_back(qint32(record));
        }
        texts.text.push_back('\0');
    }
    texts.starts.push_back(quint32(texts.text.size()));
    return texts;
}

SheetSortIndexes::ColumnOrder SheetSortIndexes::buildColumn(
    const SpreadsheetSheet& table, qint64 column, const QList<bool>& holding, const std::atomic<bool>& stale)
{
    const qint64 first = table.firstRecordRow();
    QList<qint64> withData;
    withData.reserve(holding.size());
    for (qsizetype record = 0; record < holding.size(); ++record) {
        if (holding[record])
            withData.append(first + record);
    }
    // The one sort every view road sorts by, so the order is the same by construction.
    const ViewSortRule rule { QUuid(), column, ViewSortDirection::ascending };
    const QList<qint64> sorted = ViewRowRules::sortedRowsHoldingData(withData, table, { rule }, stale);
    const SheetColumnType type = ViewRowRules::viewColumnType(column, table);

    ColumnOrder order;
    order.ascending.reserve(size_t(sorted.size()));
    order.textStart = order.emptyStart = sorted.size();
    QByteArray previous;
    for (qsizetype position = 0; position < sorted.size(); ++position) {
        if ((position & 4095) == 0 && stale.load(std::memory_order_relaxed))
            return {};
        const qint64 row = sorted.at(position);
        order.ascending.push_back(qint32(row - first));
        QByteArray key = ViewRowRules::sortKey(
            type, ViewSortDirection::ascending, ViewRowRules::viewComparisonText(table, row, column));
        if (position == 0 || key != previous)
            order.runStarts.push_back(qint32(position));
        const char kind = key.isEmpty() ? emptyKeyClass : key.front();
        if (kind == textKeyClass && order.textStart == sorted.size())
            order.textStart = position;
        if (kind == emptyKeyClass && order.emptyStart == sorted.size()) {
            order.emptyStart = position;
            order.textStart = std::min(order.textStart, position);
        }
        previous = std::move(key);
    }
    return order;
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
        const Content content = Content::of(table);
        const std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_tables.constFind(table.id());
        if (found == m_tables.cend() || found->content != content || !found->holding)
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
        const std::vector<qint32>& starts = order->runStarts;
        const auto reversedRuns = [&](qsizetype from, qsizetype to) {
            auto run = std::lower_bound(starts.cbegin(), starts.cend(), qint32(to));
            while (run != starts.cbegin()) {
                --run;
                if (*run < from)
                    break;
                const qsizetype end = run + 1 != starts.cend() ? std::min<qsizetype>(*(run + 1), to) : to;
                for (qsizetype position = *run; position < end; ++position)
                    add(order->ascending[size_t(position)]);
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
    const Content content = Content::of(table);
    const std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_tables.constFind(table.id());
    if (found == m_tables.cend() || found->content != content)
        return std::nullopt;
    return found->holding;
}

std::shared_ptr<const SheetSortIndexes::ColumnOrder> SheetSortIndexes::columnOrder(
    const SpreadsheetSheet& table, qint64 column)
{
    const Content content = Content::of(table);
    const std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_tables.constFind(table.id());
    if (found == m_tables.cend() || found->content != content || !found->holding)
        return nullptr;
    return found->columns.value(column);
}

std::shared_ptr<const SheetSortIndexes::ColumnTexts> SheetSortIndexes::columnTexts(
    const SpreadsheetSheet& table, qint64 column)
{
    const Content content = Content::of(table);
    const std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_tables.constFind(table.id());
    if (found == m_tables.cend() || found->content != content)
        return nullptr;
    return found->texts.value(column);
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
    // A million records' indexes take a moment to free; not under the lock.
    leaving.clear();
}

void SheetSortIndexes::waitForBuilds() { m_pool.waitForDone(); }

} // namespace zavovoz
