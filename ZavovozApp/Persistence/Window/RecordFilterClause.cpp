#include "Persistence/Window/RecordFilterClause.h"

#include "Model/ViewRowRules.h"
#include "Persistence/Stored/StoredColumnForms.h"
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

std::optional<QString> RecordFilterClause::comparisonTextExpression(
    const StoredField& field, const QString& fieldIDText)
{
    switch (field.type) {
    case SheetColumnType::button:
        return std::nullopt;
    case SheetColumnType::createdAt:
        return QStringLiteral("r.created_at");
    case SheetColumnType::updatedAt:
        return QStringLiteral("r.updated_at");
    case SheetColumnType::linkedRecord:
    case SheetColumnType::lookup:
        return QStringLiteral("(SELECT t.text FROM ") + derivedTextsTable + QStringLiteral(" t WHERE t.field_id = ")
            + fieldIDText + QStringLiteral(" AND t.record_id = r.id)");
    default:
        // typed_text is the trimmed computed value, else the trimmed raw value.
        return QStringLiteral("(SELECT cf.typed_text FROM cells cf WHERE cf.record_id = r.id AND cf.field_id = ")
            + fieldIDText + QStringLiteral(" AND cf.deleted_at IS NULL)");
    }
}

QString RecordFilterClause::clause(
    const ViewFilterRule& rule, const StoredField& field, QList<SqlValue>& arguments, TextEquality equality)
{
    const std::optional<QString> text = comparisonTextExpression(field, QStringLiteral("?"));
    if (!text)
        return constantCondition(
            ViewRowRules::filterTextMatches(rule.operation, field.type, buttonText(field), rule.value));
    const bool usesFieldID = field.type != SheetColumnType::createdAt && field.type != SheetColumnType::updatedAt;
    arguments << SqlValue(qint64(rule.operation)) << SqlValue(qint64(field.type))
              << SqlValue(qint64(equality == TextEquality::wholeText ? 1 : 0));
    if (usesFieldID)
        arguments << SqlValue::uuid(field.id);
    arguments << SqlValue(rule.value);
    return QStringLiteral("zavovoz_view_match(?, ?, ?, ") + *text + QStringLiteral(", ?) = 1");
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
