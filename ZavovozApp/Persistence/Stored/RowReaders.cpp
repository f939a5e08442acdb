/*
 * Turns the loosely typed values of a result row into integers, doubles, texts, identifiers and
 * dates. The rowOptional readers switch on the kind of value the column holds in that row and give
 * none for what they cannot convert; the plain versions wrap them and put 0 in place of none.
 * Dates are built on the integer readers, so a change to the integer rules changes dates too.
 * storedUUID, and queryIDSet through it, turn an unreadable identifier into an exception instead.
 */
#include "Persistence/Stored/RowReaders.h"

#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Stored/ProjectRepositoryError.h"

#include "Support/NumberText.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QStringDecoder>
#include <cmath>
#include <limits>

namespace zavovoz {

namespace {

// The fraction is cut toward zero, so 2.9 gives 2 and -2.9 gives -2. A result is present for every
// double, so a real column never reads as none.
std::optional<qint64> truncatedReal(double value)
{
    // Values beyond the 64-bit range saturate; NaN reads as 0.
    if (std::isnan(value))
        return 0;
    return NumberText::saturatingToInt64(std::trunc(value));
}

} // namespace

std::optional<qint64> RowReaders::parseDecimalInteger(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        i = 1;
    }
    // A sign with no digit after it is not a number.
    if (i >= text.size())
        return std::nullopt;
    // Accumulate as a negative number so that the minimum value fits.
    qint64 value = 0;
    constexpr qint64 minimum = std::numeric_limits<qint64>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Tests before multiplying, since signed overflow is undefined. With value
        // -922337203685477580, digit 8 passes and gives exactly the minimum, while digit 9 makes
        // the bound -922337203685477579 and is refused.
        if (value < (minimum + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart: 9223372036854775808 without a minus sign is
        // refused here, because negating it would overflow.
        if (value == minimum)
            return std::nullopt;
        return -value;
    }
    return value;
}

std::optional<QString> RowReaders::strictUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error, instead of being held
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode returns a lazy result that runs when converted to QString, so hasError means
    // something only after this assignment.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<qint64> RowReaders::rowOptionalInt(const SqliteRow& row, int column)
{
    switch (row.columnType(column)) {
    case SqlValue::Type::integer:
        return row.rawInteger(column);
    case SqlValue::Type::real:
        return truncatedReal(row.rawReal(column));
    case SqlValue::Type::text:
        // The whole text must be an integer: the text "2.5" gives none, although the real 2.5
        // gives 2.
        return parseDecimalInteger(QString::fromUtf8(row.rawView(column)));
    case SqlValue::Type::blob:
    case SqlValue::Type::null:
        break;
    }
    return std::nullopt;
}

qint64 RowReaders::rowInt(const SqliteRow& row, int column) { return rowOptionalInt(row, column).value_or(0); }

std::optional<double> RowReaders::rowOptionalDouble(const SqliteRow& row, int column)
{
    switch (row.columnType(column)) {
    case SqlValue::Type::integer:
        return static_cast<double>(row.rawInteger(column));
    case SqlValue::Type::real:
        return row.rawReal(column);
    case SqlValue::Type::text:
        return NumberText::parseCLocale(QString::fromUtf8(row.rawView(column)));
    case SqlValue::Type::blob:
    case SqlValue::Type::null:
        break;
    }
    return std::nullopt;
}

double RowReaders::rowDouble(const SqliteRow& row, int column) { return rowOptionalDouble(row, column).value_or(0.0); }

CellText RowReaders::rowCellText(const SqliteRow& row, int column)
{
    if (row.columnType(column) == SqlValue::Type::text)
        return CellText::fromUtf8(row.rawView(column));
    // NULL and blobs that are not valid UTF-8 both end as the empty text here; numbers are
    // formatted by rowString.
    return CellText(rowString(row, column).value_or(QString()));
}

std::optional<QString> RowReaders::rowString(const SqliteRow& row, int column)
{
    switch (row.columnType(column)) {
    case SqlValue::Type::integer:
        return QString::number(row.rawInteger(column));
    case SqlValue::Type::real:
        return NumberText::shortestRoundTrip(row.rawReal(column));
    case SqlValue::Type::text:
        // Malformed bytes in a text value become replacement characters, whereas a blob must be
        // valid UTF-8 or gives none.
        return QString::fromUtf8(row.rawView(column));
    case SqlValue::Type::blob:
        return strictUtf8(row.rawBytes(column));
    case SqlValue::Type::null:
        break;
    }
    return std::nullopt;
}

std::optional<QUuid> RowReaders::rowUUID(const SqliteRow& row, int column)
{
    const SqlValue::Type type = row.columnType(column);
    // Numbers and NULL are turned away before their bytes are looked at; a blob is parsed by the
    // same rule as text.
    if (type != SqlValue::Type::text && type != SqlValue::Type::blob)
        return std::nullopt;
    return UuidText::parseUtf8(row.rawView(column));
}

QDateTime RowReaders::rowDate(const SqliteRow& row, int column)
{
    return TimeStamps::fromMilliseconds(rowInt(row, column));
}

std::optional<QDateTime> RowReaders::rowOptionalDate(const SqliteRow& row, int column)
{
    const std::optional<qint64> milliseconds = rowOptionalInt(row, column);
    // Keeps a missing time apart from a stored 0, which rowDate would both show as 1970.
    if (!milliseconds)
        return std::nullopt;
    return TimeStamps::fromMilliseconds(*milliseconds);
}

qint64 RowReaders::millisecondsSince1970(const QDateTime& time) { return time.toMSecsSinceEpoch(); }

qint64 RowReaders::millisecondsSince1970(double secondsSince1970)
{
    return NumberText::saturatingToInt64(std::round(secondsSince1970 * 1000.0));
}

QUuid RowReaders::storedUUID(const SqliteRow& row, int column)
{
    // Read from the row's bytes: result sets of many ids copy none of them into strings.
    const std::optional<QUuid> id = rowUUID(row, column);
    if (!id)
        throw ProjectRepositoryError(ProjectRepositoryError::Kind::projectNotFound);
    return *id;
}

QSet<QUuid> RowReaders::queryIDSet(const QString& sql, const QList<SqlValue>& arguments, SqliteConnection& connection)
{
    QSet<QUuid> ids;
    // Repeated identifiers collapse into one, and no rows give an empty set. An unreadable
    // identifier throws out of the callback rather than being skipped.
    connection.query(sql, arguments, [&ids](const SqliteRow& row) { ids.insert(storedUUID(row, 0)); });
    return ids;
}

} // namespace zavovoz
