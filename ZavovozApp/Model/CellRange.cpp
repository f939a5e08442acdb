#include "Model/CellRange.h"

#include "Model/WorkbookJsonFields.h"

#include <QHashFunctions>
#include <algorithm>
#include <limits>

namespace zavovoz {

CellRange::CellRange(const CellAddress& first, const CellAddress& second)
    : start(std::min(first.row, second.row), std::min(first.column, second.column))
    , end(std::max(first.row, second.row), std::max(first.column, second.column))
{
}

CellRange CellRange::asWritten(const CellAddress& start, const CellAddress& end)
{
    CellRange range;
    range.start = start;
    range.end = end;
    return range;
}

std::optional<CellRange> CellRange::fromA1Range(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    QList<QStringView> pieces;
    if (colon < 0) {
        pieces.append(text);
    } else {
        pieces.append(text.left(colon));
        pieces.append(text.mid(colon + 1));
    }
    pieces.removeIf([](QStringView piece) { return piece.isEmpty(); });
    if (pieces.size() == 1) {
        const auto cell = CellAddress::fromA1Reference(pieces[0]);
        if (!cell)
            return std::nullopt;
        return asWritten(*cell, *cell);
    }
    if (pieces.size() == 2) {
        const auto first = CellAddress::fromA1Reference(pieces[0]);
        const auto second = CellAddress::fromA1Reference(pieces[1]);
        if (!first || !second)
            return std::nullopt;
        return asWritten(*first, *second);
    }
    return std::nullopt;
}

QList<CellAddress> CellRange::cellAddresses() const
{
    const CellRange ordered(start, end);
    QList<CellAddress> addresses;
    const qint64 rows = ordered.end.row - ordered.start.row + 1;
    const qint64 columns = ordered.end.column - ordered.start.column + 1;
    if (rows > 0 && columns > 0 && rows <= std::numeric_limits<qsizetype>::max() / columns)
        addresses.reserve(rows * columns);
    // Loops stop on equality so that a corner at the largest integer does not overflow.
    for (qint64 row = ordered.start.row;; ++row) {
        for (qint64 column = ordered.start.column;; ++column) {
            addresses.append(CellAddress(row, column));
            if (column == ordered.end.column)
                break;
        }
        if (row == ordered.end.row)
            break;
    }
    return addresses;
}

QJsonObject CellRange::toJson() const
{
    return QJsonObject { { QStringLiteral("start"), start.toJson() }, { QStringLiteral("end"), end.toJson() } };
}

CellRange CellRange::fromJson(const QJsonValue& json)
{
    const QJsonObject object = WorkbookJsonFields::toObject(json, QStringLiteral("CellRange"));
    return asWritten(CellAddress::fromJson(WorkbookJsonFields::required(object, "start")),
        CellAddress::fromJson(WorkbookJsonFields::required(object, "end")));
}

size_t qHash(const CellRange& range, size_t seed) noexcept
{
    return qHashMulti(seed, range.start.row, range.start.column, range.end.row, range.end.column);
}

} // namespace zavovoz
