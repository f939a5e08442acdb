#pragma once
// The current result row of a stepping statement. Valid only until the statement steps again;
// used on the thread that steps it. Strict reads throw DatabaseError::typeMismatch when the
// stored kind differs; the lenient readers are in RowReaders.

#include "Persistence/Sqlite/SqlValue.h"

#include <QByteArrayView>

struct sqlite3_stmt;

namespace zavovoz {

class SqliteRow {
public:
    explicit SqliteRow(sqlite3_stmt* statement)
        : m_statement(statement)
    {
    }

    int columnCount() const;
    SqlValue::Type columnType(int column) const;
    // The stored value as it is.
    SqlValue value(int column) const;

    QString text(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QByteArray blob(int column) const;

    // Unchecked access for the lenient readers.
    qint64 rawInteger(int column) const;
    double rawReal(int column) const;
    QByteArray rawBytes(int column) const;
    // The same bytes without a copy; never null. Valid until the statement steps again.
    QByteArrayView rawView(int column) const;

private:
    void expect(int column, SqlValue::Type type) const;

    sqlite3_stmt* m_statement;
};

} // namespace zavovoz
