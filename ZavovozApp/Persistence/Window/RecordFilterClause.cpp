#include "Persistence/Window/RecordFilterClause.h"

#include "Model/ViewRowRules.h"
#include "Persistence/Stored/StoredColumnForms.h"
#include "Support/TextServices.h"
#include "Support/UuidText.h"

namespace zavovoz {

namespace {

QString constantCondition(bool holds) { return holds ? QStringLiteral("1 = 1") : QStringLiteral("1 = 0"); }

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
    switch (field.type) {
    case SheetColumnType::button:
    case SheetColumnType::createdAt:
    case SheetColumnType::updatedAt:
        return std::nullopt;
    case SheetColumnType::linkedRecord:
    case SheetColumnType::lookup:
        return QStringLiteral("SELECT t.record_id AS record_id, t.text AS text FROM ") + derivedTextsTable
            + QStringLiteral(" t WHERE t.field_id = ") + fieldIDText;
    default:
        // typed_text is the trimmed computed value, else the trimmed raw value. The field's
        // cells are read through their field index, once, not once a record.
        return QStringLiteral(
                   "SELECT cf.record_id AS record_id, cf.typed_text AS text FROM cells cf WHERE cf.field_id = ")
            + fieldIDText + QStringLiteral(" AND cf.deleted_at IS NULL");
    }
}

bool RecordFilterClause::textMatches(
    ViewFilterOperation operation, SheetColumnType type, TextEquality equality, QStringView text, QStringView value)
{
    const bool textLike = type != SheetColumnType::number && type != SheetColumnType::date
        && type != SheetColumnType::boolean && type != SheetColumnType::createdAt && type != SheetColumnType::updatedAt;
    if (equality == TextEquality::wholeText && textLike
        && (operation == ViewFilterOperation::equals || operation == ViewFilterOperation::notEquals)) {
        const bool equal = TextServices::folded(TextServices::trimmedView(text))
            == TextServices::folded(TextServices::trimmedView(value));
        return operation == ViewFilterOperation::equals ? equal : !equal;
    }
    return ViewRowRules::filterTextMatches(operation, type, text, value);
}

bool RecordFilterClause::impliesData(const ViewFilterRule& rule, const StoredField& field, TextEquality equality)
{
    return comparisonTextRows(field, QString()).has_value()
        && !textMatches(rule.operation, field.type, equality, u"", rule.value);
}

QString RecordFilterClause::clause(
    const ViewFilterRule& rule, const StoredField& field, QList<SqlValue>& arguments, TextEquality equality)
{
    const QList<SqlValue> ruleArguments { SqlValue(qint64(rule.operation)), SqlValue(qint64(field.type)),
        SqlValue(qint64(equality == TextEquality::wholeText ? 1 : 0)) };
    const QString match = QStringLiteral("zavovoz_view_match(?, ?, ?, ");
    if (const std::optional<QString> column = recordTimeColumn(field)) {
        arguments << ruleArguments << SqlValue(rule.value);
        return match + *column + QStringLiteral(", ?) = 1");
    }
    const std::optional<QString> rows = comparisonTextRows(field, QStringLiteral("?"));
    if (!rows)
        return constantCondition(textMatches(rule.operation, field.type, equality, buttonText(field), rule.value));
    // A record without a text row compares the empty text; so the records that pass are
    // those whose row matches, or, when the empty text matches, all but those whose row fails.
    const bool emptyMatches = textMatches(rule.operation, field.type, equality, u"", rule.value);
    arguments << SqlValue::uuid(field.id) << ruleArguments << SqlValue(rule.value);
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
