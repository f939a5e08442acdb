/*
 * Tests automation conditions against the cells of a sheet and gathers the records that pass. A
 * condition reads the displayed text of one cell, trims it and compares it with its own trimmed
 * value. The column's type decides whether both sides are read as numbers, booleans or dates
 * before text is tried. The bulk search resolves the condition fields to columns once, then runs
 * the same per-cell test on each record row.
 */
#include "Automation/AutomationEngine.h"

#include "Model/CellValueParser.h"
#include "Model/SheetColumnTypeCapabilities.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

namespace {

// Callers test for exactly 1 and -1, while Qt's compare promises just the sign of its result; a
// raw 2 would fail the greaterThan test.
int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

bool isAscii(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Case and diacritics ignored, no locale, not numeric-aware. Plain ASCII has no diacritics and
// folds a character at a time: compared in place, without a folded copy of each side.
int compareText(QStringView a, QStringView b)
{
    if (isAscii(a) && isAscii(b))
        return sign(a.compare(b, Qt::CaseInsensitive));
    return sign(QStringView(TextServices::folded(a)).compare(QStringView(TextServices::folded(b))));
}

} // namespace

bool AutomationEngine::conditionMatches(
    const AutomationConditionRule& condition, qint64 row, qint64 column, const SpreadsheetSheet& table)
{
    // Rows and columns count from 1, so zero or a negative number reads the first row or column.
    const qint64 r = std::max<qint64>(row, 1);
    const qint64 c = std::max<qint64>(column, 1);
    // Keep this string in a local: cellText is a view into it and would dangle over a temporary.
    // The same holds for rendered and conditionText below.
    const QString shown = table.displayValue(r, c);
    const QStringView cellText = TextServices::trimmedView(shown);
    // Rendered, and the clock read (it looks up the time zone), only for a value that may hold
    // a date token: any other value is its own rendering.
    const bool dated = condition.value.contains(u"{{today");
    const QString rendered = dated
        ? AutomationTemplateRenderer().renderToday(condition.value, QDateTime::currentDateTime())
        : condition.value;
    const QStringView conditionText = TextServices::trimmedView(rendered);
    const SheetColumnType type = table.columnType(c);
    switch (condition.operation) {
    case ViewFilterOperation::equals:
        return conditionValuesEqual(cellText, conditionText, type);
    case ViewFilterOperation::notEquals:
        return !conditionValuesEqual(cellText, conditionText, type);
    case ViewFilterOperation::contains:
        // An empty condition value is contained in no cell, so contains fails and notContains
        // holds. The two stay exact opposites.
        return !conditionText.isEmpty() && cellText.contains(conditionText, Qt::CaseInsensitive);
    case ViewFilterOperation::notContains:
        return conditionText.isEmpty() || !cellText.contains(conditionText, Qt::CaseInsensitive);
    case ViewFilterOperation::isEmpty:
        return cellText.isEmpty();
    case ViewFilterOperation::isNotEmpty:
        return !cellText.isEmpty();
    case ViewFilterOperation::greaterThan:
        return compareConditionValues(cellText, conditionText, type) == 1;
    case ViewFilterOperation::lessThan:
        return compareConditionValues(cellText, conditionText, type) == -1;
    case ViewFilterOperation::greaterThanOrEqual:
        return compareConditionValues(cellText, conditionText, type) >= 0;
    case ViewFilterOperation::lessThanOrEqual:
        return compareConditionValues(cellText, conditionText, type) <= 0;
    }
    return false;
}

bool AutomationEngine::conditionValuesEqual(QStringView cellText, QStringView conditionText, SheetColumnType type)
{
    // In a number column "5" equals "5.0". When either side is not a number, both are compared as
    // text instead.
    if (valueKind(type) == FieldValueKind::number) {
        const std::optional<double> cell = NumberText::parseCLocale(cellText);
        const std::optional<double> value = NumberText::parseCLocale(conditionText);
        if (cell && value)
            return *cell == *value;
    }
    // Booleans have no text fallback here: two unreadable sides count as equal, and one unreadable
    // side differs from any readable one.
    if (valueKind(type) == FieldValueKind::boolean) {
        const std::optional<bool> cell = CellValueParser::parseBool(cellText);
        const std::optional<bool> value = CellValueParser::parseBool(conditionText);
        if (!cell || !value)
            return !cell && !value;
        return *cell == *value;
    }
    // Date columns also end here, so equality goes by the displayed text, whereas the ordering
    // operations parse dates.
    return compareText(cellText, conditionText) == 0;
}

// Returns -1, 0 or 1 for the cell against the condition value. When the two sides cannot both be
// read as the column's type, the order is that of the folded text: 10 against 9 gives 1 as
// numbers, but "10" against "9a" gives -1 as text.
int AutomationEngine::compareConditionValues(QStringView cellText, QStringView conditionText, SheetColumnType type)
{
    // An empty cell orders after every value.
    if (cellText.isEmpty())
        return conditionText.isEmpty() ? 0 : 1;
    if (conditionText.isEmpty())
        return -1;
    switch (valueKind(type)) {
    case FieldValueKind::number: {
        const std::optional<double> cell = NumberText::parseCLocale(cellText);
        const std::optional<double> value = NumberText::parseCLocale(conditionText);
        if (cell && value)
            return *cell < *value ? -1 : (*cell == *value ? 0 : 1);
        break;
    }
    case FieldValueKind::date: {
        const std::optional<QDateTime> cell = parseConditionDate(cellText);
        const std::optional<QDateTime> value = parseConditionDate(conditionText);
        if (cell && value)
            return *cell < *value ? -1 : (*cell == *value ? 0 : 1);
        break;
    }
    // False orders before true.
    case FieldValueKind::boolean: {
        const std::optional<bool> cell = CellValueParser::parseBool(cellText);
        const std::optional<bool> value = CellValueParser::parseBool(conditionText);
        if (cell && value)
            return *cell == *value ? 0 : (*cell ? 1 : -1);
        break;
    }
    case FieldValueKind::text:
        break;
    }
    return compareText(cellText, conditionText);
}

std::optional<QDateTime> AutomationEngine::parseConditionDate(QStringView text)
{
    // The grid's own date reading: the same patterns in the same order, then a full date-time.
    return CellValueParser::parseDate(text);
}

QList<QUuid> AutomationEngine::matchingRecordIDs(
    const QList<AutomationConditionRule>& conditions, const QUuid& tableID, const Workbook& workbook)
{
    // No conditions select no records, not all of them.
    if (conditions.isEmpty())
        return {};
    const std::optional<qsizetype> position = workbook.indexOfSheet(tableID);
    if (!position)
        return {};
    const SpreadsheetSheet& table = workbook.sheets().at(*position);
    QList<qint64> columns;
    columns.reserve(conditions.size());
    for (const AutomationConditionRule& condition : conditions) {
        // A condition without a field, or with a field the table lacks, empties the whole result;
        // the other conditions are not tried alone.
        const qsizetype field = condition.fieldID ? table.fieldIDs().indexOf(*condition.fieldID) : -1;
        if (field < 0)
            return {};
        // Field positions count from 0 and columns from 1. The entries follow the order of the
        // conditions, since the loop below pairs them by index.
        columns.append(field + 1);
    }
    QList<QUuid> matching;
    const qint64 first = table.firstRecordRow();
    const QList<QUuid>& records = table.recordIDs();
    for (qsizetype index = 0; index < records.size(); ++index) {
        const qint64 row = index + first;
        // Blank rows are left out before testing; otherwise an isEmpty condition would select each
        // of them.
        if (row > table.rowCountHint() || AutomationWorkbookIndex::isBlankRow(row, table))
            continue;
        bool holds = true;
        for (qsizetype c = 0; c < conditions.size() && holds; ++c)
            holds = conditionMatches(conditions.at(c), row, columns.at(c), table);
        if (holds)
            matching.append(records.at(index));
    }
    return matching;
}

} // namespace zavovoz
