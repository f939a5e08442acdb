#include "Persistence/Window/ColumnOrderMerge.h"

#include <algorithm>
#include <utility>

namespace zavovoz {

namespace {

// One total order over a column's records: by key, then by place, as the builds order them.
bool precedes(const QByteArray& key, qint32 place, const QByteArray& otherKey, qint32 other)
{
    return key != otherKey ? key < otherKey : place < other;
}

// What is left of an order once its leaving records are out, each flag still saying whether a
// run of equal keys starts there.
struct Rest {
    std::vector<qint32> places;
    std::vector<char> runStarts;
    qsizetype textStart = 0;
    qsizetype emptyStart = 0;
};

// Where each leaving record stands in the order; none where one is missing or out of its key's
// place (checked against its neighbours, the order being sorted).
std::optional<std::vector<char>> leavingPositions(const SheetSortIndexes::ColumnOrder& order, qsizetype places,
    const std::vector<qint32>& leaving, const ColumnOrderMerge::KeyOfPlace& keyBefore)
{
    std::vector<char> leaves(size_t(places), 0);
    for (const qint32 place : leaving) {
        if (place < 0 || place >= places)
            return std::nullopt;
        leaves[size_t(place)] = 1;
    }
    std::vector<char> atPosition(order.ascending.size(), 0);
    size_t found = 0;
    for (size_t position = 0; position < order.ascending.size(); ++position) {
        const qint32 place = order.ascending[position];
        if (place < 0 || place >= places || !leaves[size_t(place)])
            continue;
        atPosition[position] = 1;
        ++found;
        const QByteArray key = keyBefore(place);
        if ((position > 0
                && !precedes(keyBefore(order.ascending[position - 1]), order.ascending[position - 1], key, place))
            || (position + 1 < order.ascending.size()
                && !precedes(key, place, keyBefore(order.ascending[position + 1]), order.ascending[position + 1])))
            return std::nullopt;
    }
    if (found != leaving.size())
        return std::nullopt;
    return atPosition;
}

// The order without the records at the flagged positions. Two records that come together
// have equal keys exactly when no run started between them.
Rest withoutLeaving(const SheetSortIndexes::ColumnOrder& order, const std::vector<char>& leavingAt)
{
    Rest rest;
    rest.places.reserve(order.ascending.size());
    rest.runStarts.reserve(order.ascending.size());
    rest.textStart = order.textStart;
    rest.emptyStart = order.emptyStart;
    bool runStarted = false;
    for (size_t position = 0; position < order.ascending.size(); ++position) {
        runStarted = runStarted || order.runStarts.at(position);
        if (leavingAt[position]) {
            if (qsizetype(position) < order.textStart)
                --rest.textStart;
            if (qsizetype(position) < order.emptyStart)
                --rest.emptyStart;
            continue;
        }
        rest.places.push_back(order.ascending[position]);
        rest.runStarts.push_back(char(rest.places.size() == 1 || runStarted));
        runStarted = false;
    }
    return rest;
}

struct Entering {
    QByteArray key;
    qint32 place = 0;
    size_t before = 0; // the position in the rest it goes in before
};

// The entering records in the total order, each with the position in the rest it goes in
// before: a search from where the one before ended, in steps that double, then halving.
std::vector<Entering> enteringPlaces(
    const std::vector<qint32>& entering, const ColumnOrderMerge::KeyOfPlace& keyAfter, const Rest& rest)
{
    std::vector<Entering> sorted;
    sorted.reserve(entering.size());
    for (const qint32 place : entering)
        sorted.push_back({ keyAfter(place), place, 0 });
    std::sort(sorted.begin(), sorted.end(),
        [](const Entering& a, const Entering& b) { return precedes(a.key, a.place, b.key, b.place); });
    const size_t count = rest.places.size();
    size_t low = 0;
    for (Entering& entry : sorted) {
        const auto restPrecedes = [&](size_t position) {
            const qint32 other = rest.places[position];
            return precedes(keyAfter(other), other, entry.key, entry.place);
        };
        size_t step = 1;
        while (low + step <= count && restPrecedes(low + step - 1)) {
            low += step;
            step *= 2;
        }
        size_t high = std::min(low + step - 1, count);
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (restPrecedes(middle))
                low = middle + 1;
            else
                high = middle;
        }
        entry.before = low;
    }
    return sorted;
}

} // namespace

std::optional<SheetSortIndexes::ColumnOrder> ColumnOrderMerge::moved(const SheetSortIndexes::ColumnOrder& order,
    qsizetype places, const std::vector<qint32>& leaving, const KeyOfPlace& keyBefore,
    const std::vector<qint32>& entering, const KeyOfPlace& keyAfter)
{
    const std::optional<std::vector<char>> leavingAt = leavingPositions(order, places, leaving, keyBefore);
    if (!leavingAt)
        return std::nullopt;
    const Rest rest = withoutLeaving(order, *leavingAt);
    const std::vector<Entering> comes = enteringPlaces(entering, keyAfter, rest);

    SheetSortIndexes::ColumnOrder next;
    next.ascending.reserve(rest.places.size() + comes.size());
    next.runStarts.reserve(rest.places.size() + comes.size());
    next.textStart = rest.textStart;
    next.emptyStart = rest.emptyStart;
    // The key of the record last put in, where it was an entering one: a rest record after it
    // compares its own key, one after a rest record keeps its flag.
    std::optional<QByteArray> lastEntered;
    auto entry = comes.cbegin();
    for (size_t position = 0; position <= rest.places.size(); ++position) {
        for (; entry != comes.cend() && entry->before == position; ++entry) {
            const bool starts = next.ascending.empty()
                || (lastEntered ? *lastEntered : keyAfter(next.ascending.back())) != entry->key;
            next.ascending.push_back(entry->place);
            next.runStarts.pushBack(starts);
            lastEntered = entry->key;
            const char kind = entry->key.isEmpty() ? emptyKeyClass : entry->key.front();
            if (kind != textKeyClass && kind != emptyKeyClass)
                ++next.textStart;
            if (kind != emptyKeyClass)
                ++next.emptyStart;
        }
        if (position == rest.places.size())
            break;
        const qint32 place = rest.places[position];
        const bool starts = next.ascending.empty()
            || (lastEntered ? keyAfter(place) != *lastEntered : bool(rest.runStarts[position]));
        next.ascending.push_back(place);
        next.runStarts.pushBack(starts);
        lastEntered.reset();
    }
    return next;
}

} // namespace zavovoz
