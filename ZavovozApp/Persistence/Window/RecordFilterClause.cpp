#include "Persistence/Window/RecordFilterClause.h"

#include "Model/CellValueParser.h"
#include "Persistence/Stored/StoredField.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"

namespace zavovoz {

namespace {

const QString cellProbe
    = QStringLiteral("EXISTS (\n  SELECT 1 FROM cells cf\n  WHERE cf.record_id = r.id\n    AND cf.field_id = ?\n"
                     "    AND cf.deleted_at IS NULL");

const QString cellText = QStringLiteral("COALESCE(cf.typed_text, cf.computed_value, cf.raw_value, '')");

std::optional<DateMillisecondRange> dayRange(const QString& trimmedValue)
{
    return CellTextConversions::dateMillisecondRange(trimmedValue);
}

QString comparisonOperator(ViewFilterOperation operation)
{
    switch (operation) {
    case ViewFilterOperation::equals:
        return QStringLiteral("=");
    case ViewFilterOperation::notEquals:
        return QStringLiteral("<>");
    case ViewFilterOperation::greaterThan:
        return QStringLiteral(">");
    case ViewFilterOperation::lessThan:
        return QStringLiteral("<");
    case ViewFilterOperation::greaterThanOrEqual:
        return QStringLiteral(">=");
    case ViewFilterOperation::lessThanOrEqual:
        return QStringLiteral("<=");
    default:
        return QString();
    }
}

QString containsClause(const QUuid& fieldID, const QString& trimmedValue, QList<SqlValue>& arguments)
{
    arguments.append(SqlValue::uuid(fieldID));
    arguments.append(RecordFilterClause::containsPattern(TextServices::folded(trimmedValue)));
    return cellProbe + QStringLiteral(" AND ") + RecordFilterClause::foldedTextExpression(QStringLiteral("cf"))
        + QStringLiteral(" LIKE ? ESCAPE '\\')");
}

} // namespace

bool RecordFilterClause::isTextLike(SheetColumnType type)
{
    switch (type) {
    case SheetColumnType::number:
    case SheetColumnType::date:
    case SheetColumnType::boolean:
    case SheetColumnType::createdAt:
    case SheetColumnType::updatedAt:
        return false;
    default:
        return true;
    }
}

QString RecordFilterClause::typedCellExpression(const QString& alias, SheetColumnType type)
{
    switch (type) {
    case SheetColumnType::number:
        return alias + QStringLiteral(".typed_number");
    case SheetColumnType::date:
    case SheetColumnType::createdAt:
    case SheetColumnType::updatedAt:
        return alias + QStringLiteral(".typed_date_ms");
    case SheetColumnType::boolean:
        return alias + QStringLiteral(".typed_bool");
    default:
        return QStringLiteral("LOWER(COALESCE(") + alias + QStringLiteral(".typed_text, ") + alias
            + QStringLiteral(".computed_value, ") + alias + QStringLiteral(".raw_value, ''))");
    }
}

QString RecordFilterClause::foldedTextExpression(const QString& alias)
{
    return QStringLiteral("zavovoz_fold(COALESCE(") + alias + QStringLiteral(".typed_text, ") + alias
        + QStringLiteral(".computed_value, ") + alias + QStringLiteral(".raw_value, ''))");
}

std::optional<SqlValue> RecordFilterClause::typedFilterValue(const QString& trimmedValue, SheetColumnType type)
{
    switch (type) {
    case SheetColumnType::number:
        if (const auto number = NumberText::parseCLocale(trimmedValue))
            return SqlValue(*number);
        return std::nullopt;
    case SheetColumnType::boolean:
        if (const auto flag = CellValueParser::parseBool(trimmedValue))
            return SqlValue::flag(*flag);
        return std::nullopt;
    case SheetColumnType::date:
    case SheetColumnType::createdAt:
    case SheetColumnType::updatedAt:
        return std::nullopt;
    default:
        // Compared with the folded cell text, so it is folded by the same rule.
        return SqlValue(TextServices::folded(trimmedValue));
    }
}

QString RecordFilterClause::dayRangeCondition(const QString& expression, ViewFilterOperation operation,
    const DateMillisecondRange& range, QList<SqlValue>& arguments)
{
    const QString e = expression;
    switch (operation) {
    case ViewFilterOperation::equals:
        arguments << SqlValue(range.start) << SqlValue(range.end);
        return e + QStringLiteral(" >= ? AND ") + e + QStringLiteral(" < ?");
    case ViewFilterOperation::notEquals:
        arguments << SqlValue(range.start) << SqlValue(range.end);
        return QStringLiteral("(") + e + QStringLiteral(" < ? OR ") + e + QStringLiteral(" >= ?)");
    case ViewFilterOperation::greaterThan:
        arguments << SqlValue(range.end);
        return e + QStringLiteral(" >= ?");
    case ViewFilterOperation::lessThan:
        arguments << SqlValue(range.start);
        return e + QStringLiteral(" < ?");
    case ViewFilterOperation::greaterThanOrEqual:
        arguments << SqlValue(range.start);
        return e + QStringLiteral(" >= ?");
    case ViewFilterOperation::lessThanOrEqual:
        arguments << SqlValue(range.end);
        return e + QStringLiteral(" < ?");
    default:
        return QString();
    }
}

std::optional<QString> RecordFilterClause::recordTimeCondition(
    const QString& column, const ViewFilterRule& rule, QList<SqlValue>& arguments)
{
    switch (rule.operation) {
    case ViewFilterOperation::isEmpty:
        return QStringLiteral("1 = 0");
    case ViewFilterOperation::isNotEmpty:
        return QStringLiteral("1 = 1");
    case ViewFilterOperation::contains:
    case ViewFilterOperation::notContains:
        return std::nullopt;
    default:
        break;
    }
    const auto range = dayRange(TextServices::trimmed(rule.value));
    if (!range)
        return std::nullopt;
    return dayRangeCondition(column, rule.operation, *range, arguments);
}

QString RecordFilterClause::containsPattern(const QString& foldedValue)
{
    QString pattern;
    pattern.reserve(foldedValue.size() + 8);
    pattern.append(QLatin1Char('%'));
    for (const QChar c : foldedValue) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern.append(QLatin1Char('\\'));
        pattern.append(c);
    }
    pattern.append(QLatin1Char('%'));
    return pattern;
}

std::optional<QString> RecordFilterClause::clause(
    const ViewFilterRule& rule, const StoredField& field, QList<SqlValue>& arguments, TextEquality equality)
{
    if (field.type == SheetColumnType::createdAt || field.type == SheetColumnType::updatedAt) {
        const QString column = field.type == SheetColumnType::createdAt ? QStringLiteral("r.created_at")
                                                                        : QStringLiteral("r.updated_at");
        return recordTimeCondition(column, rule, arguments);
    }
    const QString value = TextServices::trimmed(rule.value);
    const bool substringEquality = equality == TextEquality::substring && isTextLike(field.type);
    switch (rule.operation) {
    case ViewFilterOperation::isEmpty:
    case ViewFilterOperation::isNotEmpty: {
        arguments.append(SqlValue::uuid(field.id));
        const QString probe = cellProbe + QStringLiteral("\n    AND ") + cellText + QStringLiteral(" <> ''\n)");
        return rule.operation == ViewFilterOperation::isEmpty ? QStringLiteral("NOT ") + probe : probe;
    }
    case ViewFilterOperation::contains:
        return containsClause(field.id, value, arguments);
    case ViewFilterOperation::notContains:
        return QStringLiteral("NOT ") + containsClause(field.id, value, arguments);
    default:
        break;
    }
    if (substringEquality && rule.operation == ViewFilterOperation::equals)
        return containsClause(field.id, value, arguments);
    if (substringEquality && rule.operation == ViewFilterOperation::notEquals)
        return QStringLiteral("NOT ") + containsClause(field.id, value, arguments);

    if (field.type == SheetColumnType::date) {
        const auto range = dayRange(value);
        if (!range)
            return std::nullopt;
        QList<SqlValue> bounds;
        const QString condition
            = dayRangeCondition(typedCellExpression(QStringLiteral("cf"), field.type), rule.operation, *range, bounds);
        arguments.append(SqlValue::uuid(field.id));
        arguments.append(bounds);
        return cellProbe + QStringLiteral(" AND ") + condition + QStringLiteral(")");
    }
    const auto typed = typedFilterValue(value, field.type);
    if (!typed)
        return std::nullopt;
    const QString expression = isTextLike(field.type) ? foldedTextExpression(QStringLiteral("cf"))
                                                      : typedCellExpression(QStringLiteral("cf"), field.type);
    arguments.append(SqlValue::uuid(field.id));
    arguments.append(*typed);
    return cellProbe + QStringLiteral(" AND ") + expression + QLatin1Char(' ') + comparisonOperator(rule.operation)
        + QStringLiteral(" ?)");
}

} // namespace zavovoz
