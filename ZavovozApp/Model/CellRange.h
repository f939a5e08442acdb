#pragma once
// The rectangle between two cell addresses. A range built from two corners is ordered and
// clamped; one parsed from A1 text or read from JSON keeps its corners as written, and
// cellAddresses() orders them itself. A small value; copy freely, any thread.

#include "Model/CellAddress.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringView>
#include <optional>

namespace zavovoz {

struct CellRange {
    CellAddress start;
    CellAddress end;

    CellRange() = default;
    // Top-left and bottom-right of the two corners, each number at least 1.
    CellRange(const CellAddress& first, const CellAddress& second);
    // The corners exactly as given.
    static CellRange asWritten(const CellAddress& start, const CellAddress& end);

    // "A1:B2" (corners as written) or a single reference; split at the first ":" only, empty
    // pieces dropped ("A1:" is A1); none when invalid.
    static std::optional<CellRange> fromA1Range(QStringView text);

    // Every address of the rectangle, rows outer and columns inner, whatever the corner order.
    QList<CellAddress> cellAddresses() const;

    friend bool operator==(const CellRange&, const CellRange&) = default;

    // {"start": address, "end": address}
    QJsonObject toJson() const;
    // Strict: both keys required; no clamping and no reordering. Throws ModelDecodingError.
    static CellRange fromJson(const QJsonValue& json);
};

size_t qHash(const CellRange& range, size_t seed = 0) noexcept;

} // namespace zavovoz
