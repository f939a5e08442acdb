#include "Persistence/Window/RecordFilterClause.h"

#include "Model/SheetColumnTypeCapabilities.h"
#include "Model/ViewRowRules.h"
#include "Persistence/Comparison/RecordTextTest.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Stored/StoredColumnForms.h"
#include "Support/TextServices.h"
#include "Support/UuidText.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace zavovoz {

namespace {

QString constantCondition(bool holds) { return holds ? QStringLiteral("1 = 1") : QStringLiteral("1 = 0"); }

// The values of "zavovoz_view_match(?, ?, ?, <text>, ?)" (or zavovoz_cell_match) for `rule`.
QList<SqlValue> matchArguments(const ViewFilterRule& rule, const StoredField& field, TextEquality equality)
{
    return { SqlValue(qint64(rule.operation)), SqlValue(qint64(field.type)),
        SqlValue(qint64(equality == TextEquality::wholeText ? 1 : 0)), SqlValue(rule.value) };
}

// A number or flag field's typed copy, which its index orders, and the comparison of a rule
// on it. The copy is the cell text read as the field's value by the rule's own reader, so a
// cell that has one passes exactly when the copy compares so with the value, and only cells
// without one (text that does not read, NaN, which is stored as NULL) need the rule's test.
// The number index holds every cell with its number and flag copies, so the cells without the
// copy are read from it in ranges of the index (a flag field's cells have no number, but one
// written under an earlier type may: the second range).
struct TypedComparison {
    QString column;
    QString index; // holds only the cells with the copy
    QString comparison; // the operator and its placeholder
    SqlValue value;
    QStringList withoutCopy; // conditions on idx_cells_typed_number, each a range of it
};

std::optional<TypedComparison> typedComparison(const ViewFilterRule& rule, const StoredField& field)
{
    TypedComparison typed;
    if (field.type == SheetColumnType::number)
        typed = { QStringLiteral("cf.typed_number"), QStringLiteral("idx_cells_typed_number"), {}, {},
            { QStringLiteral("cf.typed_number IS NULL") } };
    else if (field.type == SheetColumnType::boolean)
        typed = { QStringLiteral("cf.typed_bool"), QStringLiteral("idx_cells_typed_bool"), {}, {},
            { QStringLiteral("cf.typed_number IS NULL AND cf.typed_bool IS NULL"),
                QStringLiteral("cf.typed_number IS NOT NULL AND cf.typed_bool IS NULL") } };
    else
        return std::nullopt;
    static const QHash<ViewFilterOperation, QString> comparisons {
        { ViewFilterOperation::equals, QStringLiteral(" = ?") },
        { ViewFilterOperation::greaterThan, QStringLiteral(" > ?") },
        { ViewFilterOperation::lessThan, QStringLiteral(" < ?") },
        { ViewFilterOperation::greaterThanOrEqual, QStringLiteral(" >= ?") },
        { ViewFilterOperation::lessThanOrEqual, QStringLiteral(" <= ?") },
    };
    const auto comparison = comparisons.constFind(rule.operation);
    if (comparison == comparisons.cend())
        return std::nullopt;
    typed.comparison = *comparison;
    // A value that does not read compares every cell as text; NaN orders unlike SQL's NULL.
    const std::optional<double> value = ViewRowRules::readableValue(TextServices::trimmedView(rule.value), field.type);
    if (!value || std::isnan(*value))
        return std::nullopt;
    typed.value = SqlValue(*value);
    return typed;
}

// The cells whose copy passes the comparison. A comparison with a number never holds for
// NULL, so it alone keeps out the cells without a copy, and SQLite takes the flag index of
// only the cells with one on it (a comparison implies the index's "IS NOT NULL"); an extra
// "IS NOT NULL" term would be tested on every cell of the range (half a count's time).
QString passingCopyCondition(const TypedComparison& typed) { return typed.column + typed.comparison; }

} // namespace

const QString RecordFilterClause::derivedTextsTable = QStringLiteral("temp.zavovoz_view_texts");

QString RecordFilterClause::fieldIDLiteral(const StoredField& field)
{
    // Written from the parsed UUID in its canonical form, never from stored text.
    return QLatin1Char('\'') + UuidText::format(field.id) + QLatin1Char('\'');
}

QString RecordFilterClause::buttonText(const StoredField& field)
{
    std::optional<FieldOptions> options;
    try {
        options = StoredColumnForms::decodeFieldOptions(field.optionsJSON);
    } catch (const std::exception&) {
        // Options that cannot be read give the default label.
    }
    return ViewRowRules::buttonComparisonText(options);
}

std::optional<QString> RecordFilterClause::recordTimeColumn(const StoredField& field)
{
    if (field.type == SheetColumnType::createdAt)
        return QStringLiteral("r.created_at");
    if (field.type == SheetColumnType::updatedAt)
        return QStringLiteral("r.updated_at");
    return std::nullopt;
}

std::optional<QString> RecordFilterClause::comparisonTextRows(const StoredField& field, const QString& fieldIDText)
{
    const SheetColumnTypeCapabilities allows = capabilities(field.type);
    if (allows.derived)
        return QStringLiteral("SELECT t.record_id AS record_id, t.text AS text FROM ") + derivedTextsTable
            + QStringLiteral(" t WHERE t.field_id = ") + fieldIDText;
    // Button and timestamp fields have no cell rows.
    if (!allows.storedFromGrid)
        return std::nullopt;
    // typed_text is the trimmed computed value, else the trimmed raw value. The field's cells
    // are read through their field index, once, not once a record.
    return QStringLiteral("SELECT cf.record_id AS record_id, cf.typed_text AS text FROM cells cf WHERE cf.field_id = ")
        + fieldIDText + QStringLiteral(" AND cf.deleted_at IS NULL");
}

bool RecordFilterClause::textMatches(
    ViewFilterOperation operation, SheetColumnType type, TextEquality equality, QStringView text, QStringView value)
{
    return RecordTextTest(operation, type, equality, value).matches(text);
}

bool RecordFilterClause::impliesData(const ViewFilterRule& rule, const StoredField& field, TextEquality equality)
{
    return comparisonTextRows(field, QString()).has_value()
        && !textMatches(rule.operation, field.type, equality, u"", rule.value);
}

// Only a record's own cell can pass a rule that implies data, unless the field's texts come
// from other records.
static bool passesOnlyByOwnCell(const ViewFilterRule& rule, const StoredField& field, TextEquality equality)
{
    return !capabilities(field.type).derived && RecordFilterClause::impliesData(rule, field, equality);
}

std::optional<RecordFilterClause::RecordSet> RecordFilterClause::passingCellRecords(
    const ViewFilterRule& rule, const StoredField& field, TextEquality equality)
{
    if (!passesOnlyByOwnCell(rule, field, equality))
        return std::nullopt;
    const std::optional<TypedComparison> typed = typedComparison(rule, field);
    const QString match = QStringLiteral("zavovoz_view_match(?, ?, ?, cf.typed_text, ?) = 1");
    RecordSet passing;
    // The passing cells are found in an index that holds what they are tested on and their
    // record beside it, so no cell row is read. A typed copy is compared by its index; the rule
    // reads the cells without one.
    const QString live = QStringLiteral(" WHERE cf.field_id = ? AND cf.deleted_at IS NULL AND ");
    const auto cells = [&](const QString& index) {
        return QStringLiteral("SELECT cf.record_id AS record_id FROM cells cf INDEXED BY ") + index + live;
    };
    if (typed) {
        passing.sql = cells(typed->index) + passingCopyCondition(*typed);
        passing.arguments << SqlValue::uuid(field.id) << typed->value;
        for (const QString& without : std::as_const(typed->withoutCopy)) {
            passing.sql += QStringLiteral(" UNION ALL ") + cells(QStringLiteral("idx_cells_typed_number")) + without
                + QStringLiteral(" AND ") + match;
            passing.arguments << SqlValue::uuid(field.id) << matchArguments(rule, field, equality);
        }
    } else {
        passing.sql = cells(QStringLiteral("idx_cells_typed_text")) + match;
        passing.arguments << SqlValue::uuid(field.id) << matchArguments(rule, field, equality);
    }
    return passing;
}

bool RecordFilterClause::readPassingCellRecordIDs(const ViewFilterRule& rule, const StoredField& field,
    TextEquality equality, SqliteConnection& connection, const std::function<void(QByteArrayView)>& passing)
{
    if (!passesOnlyByOwnCell(rule, field, equality))
        return false;
    const std::optional<TypedComparison> typed = typedComparison(rule, field);
    // The copy's range and its records are read from its index alone; the texts and theirs
    // from the text index, or for the few cells without a copy from their rows.
    const QString live = QStringLiteral(" WHERE cf.field_id = ? AND cf.deleted_at IS NULL");
    if (typed) {
        SqliteStatement statement = connection.prepare(QStringLiteral("SELECT cf.record_id FROM cells cf INDEXED BY ")
            + typed->index + live + QStringLiteral(" AND ") + passingCopyCondition(*typed));
        statement.bindAll({ SqlValue::uuid(field.id), typed->value });
        while (statement.step())
            passing(statement.row().rawView(0));
    }
    // The rule decides for the cells without a typed copy (all of them for text). SQLite tests
    // each cell in its index and hands over only the records of those that pass, since most
    // of a field's cells fail a rule that few pass; a cell without text compares the empty
    // text, which fails the rule here (a test of the text being there costs a sixth of the scan).
    const QList<SqlValue> match = matchArguments(rule, field, equality);
    const auto testCells = [&](const QString& index, const QString& condition) {
        SqliteStatement statement = connection.prepare(QStringLiteral("SELECT cf.record_id FROM cells cf INDEXED BY ")
            + index + live + condition + QStringLiteral(" AND zavovoz_cell_match(?, ?, ?, cf.typed_text, ?) = 1"));
        statement.bindAll(QList<SqlValue> { SqlValue::uuid(field.id) } + match);
        while (statement.step())
            passing(statement.row().rawView(0));
    };
    if (!typed)
        testCells(QStringLiteral("idx_cells_typed_text"), QString());
    else
        for (const QString& without : std::as_const(typed->withoutCopy))
            testCells(QStringLiteral("idx_cells_typed_number"), QStringLiteral(" AND ") + without);
    return true;
}

std::optional<qint64> RecordFilterClause::countPassingTypedCellRecords(
    const ViewFilterRule& rule, const StoredField& field, TextEquality equality, SqliteConnection& connection)
{
    if (!passesOnlyByOwnCell(rule, field, equality))
        return std::nullopt;
    const std::optional<TypedComparison> typed = typedComparison(rule, field);
    if (!typed)
        return std::nullopt;
    // The engine counts the copy's range in its index without handing over a row a record; the
    // cells without a copy (ranges of the number index) are read and tested, as they pass.
    const QString live = QStringLiteral(" WHERE cf.field_id = ? AND cf.deleted_at IS NULL AND ");
    qint64 count = 0;
    connection.queryFirst(QStringLiteral("SELECT COUNT(*) FROM cells cf INDEXED BY ") + typed->index + live
            + passingCopyCondition(*typed),
        { SqlValue::uuid(field.id), typed->value }, [&](const SqliteRow& row) { count = row.integer(0); });
    const RecordTextTest test(rule.operation, field.type, equality, rule.value);
    QString buffer;
    for (const QString& without : std::as_const(typed->withoutCopy)) {
        SqliteStatement statement
            = connection.prepare(QStringLiteral("SELECT cf.typed_text FROM cells cf INDEXED BY idx_cells_typed_number")
                + live + without + QStringLiteral(" AND cf.typed_text IS NOT NULL"));
        statement.bind(1, SqlValue::uuid(field.id));
        while (statement.step())
            count += test.matchesUtf8(statement.row().rawView(0), buffer) ? 1 : 0;
    }
    return count;
}

QString RecordFilterClause::clause(
    const ViewFilterRule& rule, const StoredField& field, QList<SqlValue>& arguments, TextEquality equality)
{
    if (const std::optional<RecordSet> passing = passingCellRecords(rule, field, equality)) {
        arguments << passing->arguments;
        return QStringLiteral("r.id IN (") + passing->sql + QLatin1Char(')');
    }
    const QString match = QStringLiteral("zavovoz_view_match(?, ?, ?, ");
    if (const std::optional<QString> column = recordTimeColumn(field)) {
        arguments << matchArguments(rule, field, equality);
        return match + *column + QStringLiteral(", ?) = 1");
    }
    const std::optional<QString> rows = comparisonTextRows(field, QStringLiteral("?"));
    if (!rows)
        return constantCondition(textMatches(rule.operation, field.type, equality, buttonText(field), rule.value));
    // A record without a text row compares the empty text; so the records that pass are
    // those whose row matches, or, when the empty text matches, all but those whose row fails.
    const bool emptyMatches = textMatches(rule.operation, field.type, equality, u"", rule.value);
    arguments << SqlValue::uuid(field.id) << matchArguments(rule, field, equality);
    return (emptyMatches ? QStringLiteral("r.id NOT IN (") : QStringLiteral("r.id IN ("))
        + QStringLiteral("SELECT record_id FROM (") + *rows + QStringLiteral(") WHERE ") + match
        + QStringLiteral("text, ?) = ") + (emptyMatches ? QStringLiteral("0)") : QStringLiteral("1)"));
}

QString RecordFilterClause::clauseWithoutField(const ViewFilterRule& rule)
{
    return constantCondition(ViewRowRules::filterTextMatches(rule.operation, SheetColumnType::text, u"", rule.value));
}

QString RecordFilterClause::recordHasDataCondition()
{
    return QStringLiteral(
        "(EXISTS (SELECT 1 FROM cells cd JOIN fields fd ON fd.id = cd.field_id AND fd.deleted_at IS NULL\n"
        "    WHERE cd.record_id = r.id AND cd.deleted_at IS NULL\n"
        "      AND (cd.typed_text IS NOT NULL OR cd.ai_result_json IS NOT NULL))\n"
        "  OR EXISTS (SELECT 1 FROM record_links ld WHERE ld.source_record_id = r.id AND ld.deleted_at IS NULL)\n"
        "  OR EXISTS (SELECT 1 FROM record_links ld WHERE ld.target_record_id = r.id\n"
        "      AND ld.inverse_field_id IS NOT NULL AND ld.deleted_at IS NULL))");
}

} // namespace zavovoz
