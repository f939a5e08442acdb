#pragma once
// The position of one cell: a 1-based row and a 1-based column, and the A1 notation of both
// (column letters A, B, ..., Z, AA, ...; B12 is row 12, column 2). Ordered row-major.
// A small value; copy freely, any thread.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <compare>
#include <optional>

namespace zavovoz {

struct CellAddress {
    qint64 row = 1;
    qint64 column = 1;

    CellAddress() = default;
    // Each value below 1 becomes 1.
    CellAddress(qint64 row, qint64 column);
    // Exactly the given numbers, without clamping (the form a decoded address keeps).
    static CellAddress unclamped(qint64 row, qint64 column);

    // Column letters followed by the decimal row, e.g. "B12".
    QString a1Reference() const;
    // A1 column letters of a column number; numbers below 1 give "A".
    static QString columnLetters(qint64 column);
    // The 1-based column of letters A to Z (either case); none for any other text and for
    // values beyond the signed 64-bit range.
    static std::optional<qint64> columnNumber(QStringView letters);
    // The addresses of a rectangle, rows top to bottom and columns left to right, each number
    // raised to at least 1; empty when the height or width is below 1.
    static QList<QList<CellAddress>> rectangle(qint64 top, qint64 left, qint64 height, qint64 width);
    // Parses "B12"-style text, trimmed at both ends; none when invalid ("$A$1", "A0", "1A").
    static std::optional<CellAddress> fromA1Reference(QStringView text);

    friend bool operator==(const CellAddress&, const CellAddress&) = default;
    // Row-major: by row, then by column.
    friend std::strong_ordering operator<=>(const CellAddress&, const CellAddress&) = default;

    // {"row": n, "column": n}
    QJsonObject toJson() const;
    // Strict: both keys required, integers, taken as stored (no clamping). Throws
    // ModelDecodingError.
    static CellAddress fromJson(const QJsonValue& json);
};

size_t qHash(const CellAddress& address, size_t seed = 0) noexcept;

} // namespace zavovoz
