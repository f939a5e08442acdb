#pragma once
// The lenient readers through which result columns are read, and the conversions between
// dates and stored milliseconds. They never fail on the kind of stored value: unreadable
// values give 0 or none. Pure functions, any thread (with the row's statement).

#include "Model/CellText.h"
#include "Persistence/Sqlite/SqlValue.h"
#include "Persistence/Sqlite/SqliteRow.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class SqliteConnection;

class RowReaders {
public:
    static qint64 rowInt(const SqliteRow& row, int column);
    static std::optional<qint64> rowOptionalInt(const SqliteRow& row, int column);
    static double rowDouble(const SqliteRow& row, int column);
    static std::optional<double> rowOptionalDouble(const SqliteRow& row, int column);
    static std::optional<QString> rowString(const SqliteRow& row, int column);
    // rowString as a cell's text, empty for NULL; a short ASCII text is placed from the bytes.
    static CellText rowCellText(const SqliteRow& row, int column);
    static std::optional<QUuid> rowUUID(const SqliteRow& row, int column);
    // A stored identifier that must be UUID text; anything else fails the read with
    // ProjectRepositoryError projectNotFound.
    static QUuid storedUUID(const SqliteRow& row, int column);
    // rowInt as milliseconds since 1970 (NULL reads as 1970 itself).
    static QDateTime rowDate(const SqliteRow& row, int column);
    static std::optional<QDateTime> rowOptionalDate(const SqliteRow& row, int column);

    static qint64 millisecondsSince1970(const QDateTime& time);
    // Seconds times 1000, to the nearest integer, halves away from zero (saturating).
    static qint64 millisecondsSince1970(double secondsSince1970);

    // Decimal integer text: optional sign, digits only, within 64 bits.
    static std::optional<qint64> parseDecimalInteger(QStringView text);
    // Bytes as text when they are valid UTF-8.
    static std::optional<QString> strictUtf8(const QByteArray& bytes);

    // The identifiers in the first column of every row the statement returns.
    static QSet<QUuid> queryIDSet(const QString& sql, const QList<SqlValue>& arguments, SqliteConnection& connection);
};

} // namespace zavovoz
