#include "Persistence/Sqlite/ForeignKeyCheck.h"

#include "Persistence/Sqlite/SqliteConnection.h"

#include <QHash>
#include <QList>
#include <sqlite3.h>

#include <optional>

namespace zavovoz {

namespace {

// A foreign key of one column: the column, the table it refers to and that table's column.
struct Reference {
    QString column;
    QString parent;
    QString parentColumn;
};

QString quoted(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Each foreign key of `table` (by its number) with its columns; none when a key has
// several columns or names no parent column.
std::optional<QList<Reference>> singleColumnReferences(SqliteConnection& connection, const QString& table)
{
    QHash<qint64, QList<Reference>> keys;
    bool plain = true;
    connection.query(QStringLiteral("SELECT id, \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(?)"),
        { SqlValue(table) }, [&](const SqliteRow& row) {
            if (row.columnType(3) == SqlValue::Type::null)
                plain = false;
            keys[row.integer(0)].append({ row.text(1), row.text(2), row.text(3) });
        });
    QList<Reference> references;
    for (const QList<Reference>& columns : std::as_const(keys)) {
        if (columns.size() != 1)
            plain = false;
        references.append(columns.first());
    }
    if (!plain)
        return std::nullopt;
    return references;
}

// The collation a column of the file's own tables compares by; none for no such column.
std::optional<QByteArray> declaredCollation(SqliteConnection& connection, const QString& table, const QString& column)
{
    const char* collation = nullptr;
    const QByteArray tableName = table.toUtf8();
    const QByteArray columnName = column.toUtf8();
    if (sqlite3_table_column_metadata(connection.handle(), "main", tableName.constData(), columnName.constData(),
            nullptr, &collation, nullptr, nullptr, nullptr)
        != SQLITE_OK)
        return std::nullopt;
    return QByteArray(collation ? collation : "BINARY").toUpper();
}

// Whether an index over every row of `table` begins with `column` in the order the column
// compares by; `unique` asks for a unique index of that column alone, a parent key.
bool hasIndexOn(
    SqliteConnection& connection, const QString& table, const QString& column, const QByteArray& order, bool unique)
{
    return connection.queryFirst(
        QStringLiteral("SELECT 1 FROM pragma_index_list(?1) AS i, pragma_index_xinfo(i.name) AS c "
                       "WHERE i.partial = 0 AND c.seqno = 0 AND c.name = ?2 COLLATE NOCASE AND upper(c.coll) = ?3 "
                       "AND (NOT ?4 OR (i.\"unique\" AND (SELECT COUNT(*) FROM pragma_index_info(i.name)) = 1))"),
        { SqlValue(table), SqlValue(column), SqlValue(QString::fromUtf8(order)), SqlValue(qint64(unique ? 1 : 0)) },
        [](const SqliteRow&) {});
}

qint64 rowCount(SqliteConnection& connection, const QString& table)
{
    qint64 rows = 0;
    connection.queryFirst(QStringLiteral("SELECT COUNT(*) FROM ") + quoted(table), {},
        [&](const SqliteRow& row) { rows = row.integer(0); });
    return rows;
}

// Walking the values costs a search of the index for each, a pass costs a step for each row:
// the walk pays when the values are few beside the rows. The table referred to holds at most
// as many as its rows, unless some are stray, which the walk then also finds.
constexpr qint64 rowsPerWalkedValue = 16;

// The distinct values are compared with the parent's column by its own affinity and
// collation, as the keys are (a bare `+v` takes on the parent column's).
bool findsStrayValue(SqliteConnection& connection, const QString& table, const Reference& reference, bool walk)
{
    const QString column = quoted(reference.column) + QStringLiteral(" COLLATE BINARY");
    const QString source = quoted(table);
    const QString missing = QStringLiteral(" NOT EXISTS (SELECT 1 FROM ") + quoted(reference.parent)
        + QStringLiteral(" WHERE ") + quoted(reference.parentColumn) + QStringLiteral(" = +v)");
    if (walk) {
        return connection.queryFirst(QStringLiteral("WITH RECURSIVE walk(v) AS (SELECT (SELECT MIN(") + column
                + QStringLiteral(") FROM ") + source + QStringLiteral(") UNION ALL SELECT (SELECT MIN(") + column
                + QStringLiteral(") FROM ") + source + QStringLiteral(" WHERE ") + column
                + QStringLiteral(
                    " > +walk.v) FROM walk WHERE v IS NOT NULL) SELECT 1 FROM walk WHERE v IS NOT NULL AND")
                + missing + QStringLiteral(" LIMIT 1"),
            {}, [](const SqliteRow&) {});
    }
    return connection.queryFirst(QStringLiteral("SELECT 1 FROM (SELECT DISTINCT ") + column
            + QStringLiteral(" AS v FROM ") + source + QStringLiteral(") WHERE v IS NOT NULL AND") + missing
            + QStringLiteral(" LIMIT 1"),
        {}, [](const SqliteRow&) {});
}

bool findsStrayReferenceIn(SqliteConnection& connection, const QString& table)
{
    const std::optional<QList<Reference>> references = singleColumnReferences(connection, table);
    if (!references) {
        return connection.queryFirst(QStringLiteral("PRAGMA foreign_key_check(") + quoted(table) + QLatin1Char(')'), {},
            [](const SqliteRow&) {});
    }
    // A parent that is missing, or whose column is no key of its own, is SQLite's to report.
    for (const Reference& reference : *references) {
        const std::optional<QByteArray> order = declaredCollation(connection, reference.parent, reference.parentColumn);
        if (!order || !hasIndexOn(connection, reference.parent, reference.parentColumn, *order, true)) {
            return connection.queryFirst(QStringLiteral("PRAGMA foreign_key_check(") + quoted(table) + QLatin1Char(')'),
                {}, [](const SqliteRow&) {});
        }
    }
    std::optional<qint64> rows;
    for (const Reference& reference : *references) {
        bool walk = false;
        if (declaredCollation(connection, table, reference.column) == QByteArray("BINARY")
            && hasIndexOn(connection, table, reference.column, "BINARY", false)) {
            if (!rows)
                rows = rowCount(connection, table);
            walk = rowCount(connection, reference.parent) * rowsPerWalkedValue <= *rows;
        }
        if (findsStrayValue(connection, table, reference, walk))
            return true;
    }
    return false;
}

} // namespace

bool ForeignKeyCheck::findsStrayReference(SqliteConnection& connection)
{
    QList<QString> tables;
    connection.query(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                       "ESCAPE '\\'"),
        {}, [&](const SqliteRow& row) { tables.append(row.text(0)); });
    for (const QString& table : std::as_const(tables)) {
        if (findsStrayReferenceIn(connection, table))
            return true;
    }
    return false;
}

} // namespace zavovoz
