/*
 * Builds a complete workbook from a blueprint that refers to tables, fields and records by key.
 * makeWorkbook() gives tables and fields their identifiers first, then settles the sample records,
 * gives those identifiers, and only then makes the sheets, so that links may point in any
 * direction. Links are turned into identifiers next, and the text shown in link cells is written
 * last, from the finished cells of the target tables. The steps pass maps from key to identifier,
 * and they rely on record order and record keys staying as normalizedSampleRecords() left them.
 */
#include "Assistant/ZadProjectWorkbookBuilder.h"

#include "Assistant/ZadKeyText.h"
#include "ImportExport/SelectOptionLabels.h"
#include "Links/LinkedRecordDerivedRefresh.h"
#include "Model/Cell.h"
#include "Model/CellAddress.h"
#include "Model/FieldOptions.h"
#include "Model/LinkedRecordFieldOptions.h"
#include "Model/SelectFieldOptions.h"
#include "Model/SelectOption.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace zavovoz {

using cloud::ZavovozCloudZadFieldType;
using cloud::ZavovozCloudZadLinkedRecordKeys;
using cloud::ZavovozCloudZadViewType;

ZavovozCloudZadProjectWorkbookError::ZavovozCloudZadProjectWorkbookError(Kind kind)
    : ZavovozError(describe(kind))
    , m_kind(kind)
{
}

QString ZavovozCloudZadProjectWorkbookError::describe(Kind kind)
{
    // emptyBlueprint takes the text after the switch, and so would a new enumerator that does not
    // return its own.
    switch (kind) {
    case Kind::emptyBlueprint:
        break;
    }
    return QStringLiteral("Zad did not return enough project structure to create a project.");
}

namespace {

using Builder = ZadProjectWorkbookBuilder;

SheetColumnType columnType(ZavovozCloudZadFieldType type)
{
    switch (type) {
    case ZavovozCloudZadFieldType::checkbox:
        return SheetColumnType::boolean;
    case ZavovozCloudZadFieldType::date:
        return SheetColumnType::date;
    case ZavovozCloudZadFieldType::email:
        return SheetColumnType::email;
    case ZavovozCloudZadFieldType::linkedRecord:
        return SheetColumnType::linkedRecord;
    case ZavovozCloudZadFieldType::multiSelect:
        return SheetColumnType::multiSelect;
    case ZavovozCloudZadFieldType::number:
        return SheetColumnType::number;
    case ZavovozCloudZadFieldType::singleSelect:
        return SheetColumnType::singleSelect;
    case ZavovozCloudZadFieldType::text:
        return SheetColumnType::text;
    case ZavovozCloudZadFieldType::url:
        return SheetColumnType::url;
    }
    return SheetColumnType::text;
}

bool isSelect(ZavovozCloudZadFieldType type)
{
    return type == ZavovozCloudZadFieldType::singleSelect || type == ZavovozCloudZadFieldType::multiSelect;
}

// Plain, case-sensitive substring tests: the words are lower case, so the hint has to be too, and
// "count" is also found in "account".
bool containsAny(const QString& hint, std::initializer_list<const char*> words)
{
    return std::any_of(
        words.begin(), words.end(), [&hint](const char* word) { return hint.contains(QLatin1String(word)); });
}

QString zeroPadded(qsizetype number, int width)
{
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

// The first table of each key, in blueprint order, among those with fields: a later table
// repeating a key would make its references ambiguous, so it is left out.
QList<Builder::BlueprintTable> builtTablesOf(const Builder::Blueprint& blueprint)
{
    QList<Builder::BlueprintTable> built;
    QSet<QString> keys;
    for (const Builder::BlueprintTable& table : blueprint.tables) {
        // A table without fields is passed over before its key is noted, so a later table with the
        // same key and with fields still gets in. Keys are compared exactly as written.
        if (table.fields_.isEmpty() || keys.contains(table.key))
            continue;
        keys.insert(table.key);
        built.append(table);
    }
    return built;
}

// The keys of a link value; null for any other value or none. Valid while values is unchanged.
const QStringList* linkKeysIn(const QMap<QString, Builder::SampleValue>& values, const QString& key)
{
    const auto value = values.constFind(key);
    if (value == values.cend())
        return nullptr;
    const auto* links = std::get_if<ZavovozCloudZadLinkedRecordKeys>(&value.value());
    return links ? &links->keys : nullptr;
}

// Link values written with the keys Zad gave its records name the records' new keys.
void relinkRenamedKeys(Builder::RecordsByTable& byTable, const QList<Builder::BlueprintTable>& builtTables,
    const QHash<QString, QHash<QString, QString>>& newKeyByOriginal)
{
    for (const Builder::BlueprintTable& table : builtTables) {
        for (Builder::SampleRecord& row : byTable[table.key]) {
            for (const Builder::BlueprintField& field : table.fields_) {
                if (field.type != ZavovozCloudZadFieldType::linkedRecord || !field.targetTableKey
                    || !newKeyByOriginal.contains(*field.targetTableKey))
                    continue;
                auto value = row.values.find(field.key);
                if (value == row.values.end())
                    continue;
                auto* links = std::get_if<ZavovozCloudZadLinkedRecordKeys>(&value.value());
                if (!links)
                    continue;
                // The field's target table picks the renaming, since the same original key may
                // occur in several tables. If "T-1" was renamed "t_1", a link to " T-1 " becomes
                // "t_1". A key that no record had stays as written and is linked later only if it
                // happens to equal a new key.
                const QHash<QString, QString> renamed = newKeyByOriginal.value(*field.targetTableKey);
                for (QString& key : links->keys)
                    key = renamed.value(key.trimmed(), key);
            }
        }
    }
}

// A select field's choices, or a link field's target table and its primary field; none for the
// other fields and for a link to a table the blueprint does not have.
std::optional<FieldOptions> blueprintFieldOptions(const Builder::BlueprintField& field,
    const Builder::KeyedIDs& tableIDs, const QHash<QString, QUuid>& primaryFieldIDs)
{
    if (isSelect(field.type)) {
        // The choices come from the same uniqueOptionLabels() as the generated sample values, so a
        // generated value matches a choice.
        const QStringList labels = SelectOptionLabels::uniqueOptionLabels(field.options);
        if (labels.isEmpty())
            return std::nullopt;
        QList<SelectOption> choices;
        for (const QString& label : labels)
            choices.append(SelectOption(QUuid::createUuid(), label));
        FieldOptions fieldOptions;
        fieldOptions.select = SelectFieldOptions(choices);
        return fieldOptions;
    }
    // Without a known target the column keeps its link type but gets no options, and
    // applyLinkedRecordText() then leaves it alone.
    if (field.type != ZavovozCloudZadFieldType::linkedRecord || !field.targetTableKey
        || !tableIDs.contains(*field.targetTableKey))
        return std::nullopt;
    FieldOptions fieldOptions;
    fieldOptions.linkedRecord = LinkedRecordFieldOptions(tableIDs.value(*field.targetTableKey), std::nullopt, true,
        primaryFieldIDs.contains(*field.targetTableKey)
            ? std::optional<QUuid>(primaryFieldIDs.value(*field.targetTableKey))
            : std::nullopt);
    return fieldOptions;
}

// Where a field or record sits: the table's position in the list of sheets and an index within it.
// The two indexes lead to a cell differently: a field's is the column itself, a record's still
// needs the offset for the header row.
struct Place {
    qsizetype table = 0;
    qint64 index = 0; // 1-based column of a field, 0-based place of a record
};

// The column whose text names a target record: the link's display field, else the target's
// first field, else the first column.
qint64 linkDisplayColumn(
    std::optional<QUuid> displayField, const SpreadsheetSheet& target, const QHash<QUuid, Place>& fieldPlaces)
{
    if (!displayField && !target.fieldIDs().isEmpty())
        displayField = target.fieldIDs().first();
    if (displayField) {
        const auto place = fieldPlaces.constFind(*displayField);
        if (place != fieldPlaces.cend())
            return place->index;
    }
    return 1;
}

// The non-empty names of the link's targets found in `target`, in the link's order.
QStringList linkedRecordNames(const WorkbookRecordLink& link, const SpreadsheetSheet& target, qsizetype targetPosition,
    qint64 displayColumn, const QHash<QUuid, Place>& recordPlaces)
{
    QStringList texts;
    for (const QUuid& targetID : link.targetRecordIDs) {
        const auto place = recordPlaces.constFind(targetID);
        // A record that is unknown or lives in another table is skipped, since its index would
        // name the wrong row in this target.
        if (place == recordPlaces.cend() || place->table != targetPosition)
            continue;
        // A record at place 0 is in row 2 when row 1 holds the field names, and in row 1
        // otherwise; place 3 is in row 5 or 4.
        const qint64 row = std::max<qint64>(place->index + (target.usesHeaderRow() ? 2 : 1), 1);
        const Cell* cell = target.cells().cell(CellAddress(row, std::max<qint64>(displayColumn, 1)));
        const QString text = cell ? cell->shownText().trimmed() : QString();
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts;
}

} // namespace

QString ZadProjectWorkbookBuilder::sampleDomain() { return QStringLiteral("example.com"); }

QString ZadProjectWorkbookBuilder::trimmedOrFallback(const QString& text, const QString& fallback)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

QString ZadProjectWorkbookBuilder::cellText(const SampleValue& value)
{
    if (const bool* flag = std::get_if<bool>(&value))
        return *flag ? QStringLiteral("true") : QStringLiteral("false");
    if (const double* number = std::get_if<double>(&value)) {
        // 2^63 is exact in a double; anything from it up does not fit a signed 64-bit integer.
        constexpr double limit = 9223372036854775808.0;
        // Whole numbers are written without a decimal part or exponent: 1500000.0 gives "1500000",
        // while 2.5 takes the shortest form that reads back as the same number. NaN and infinities
        // fail the test and take the second form too, which keeps the cast within its range.
        if (std::isfinite(*number) && std::trunc(*number) == *number && *number >= -limit && *number < limit)
            return QString::number(static_cast<qint64>(*number));
        return QString::number(*number, 'g', QLocale::FloatingPointShortest);
    }
    if (const QString* text = std::get_if<QString>(&value))
        return *text;
    if (const QStringList* texts = std::get_if<QStringList>(&value))
        return texts->join(QStringLiteral(", "));
    return {};
}

// --- text functions ---

QString ZadProjectWorkbookBuilder::slug(const QString& text, const QString& fallback)
{
    const QString key = ZadKeyText::collapsed(text, ZadKeyText::Kept::lettersAndNumbers);
    return key.isEmpty() ? fallback : key;
}

QString ZadProjectWorkbookBuilder::uniqueSlug(
    const QString& text, const QString& prefix, qsizetype position, QSet<QString>& usedKeys)
{
    // The fallback is numbered from 1: prefix "row" at position 2 gives "row_3" for a text without
    // letters or numbers. unique() then adds its own suffix if the key is taken.
    return ZadKeyText::unique(slug(text, prefix + QLatin1Char('_') + QString::number(position + 1)), usedKeys);
}

QString ZadProjectWorkbookBuilder::humanizedName(const QString& text, const QString& fallback)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return fallback;
    QString spaced = trimmed;
    // "order-items_LIST" becomes "Order Items List"; repeated separators leave no empty words.
    spaced.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    QStringList words = spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& word : words) {
        word = word.toLower();
        word.replace(0, 1, word.left(1).toUpper());
    }
    return words.join(QLatin1Char(' '));
}

QString ZadProjectWorkbookBuilder::singularName(const QString& name)
{
    const QString base = humanizedName(name, QStringLiteral("Record"));
    const QString lower = base.toLower();
    // "Categories" gives "Category" and "Tasks" gives "Task"; the "ies" test comes first because
    // such names also end in "s". The size checks keep a name from shrinking to nothing or to a
    // bare "y".
    if (lower.endsWith(QLatin1String("ies")) && base.size() >= 4)
        return base.left(base.size() - 3) + QLatin1Char('y');
    if (lower.endsWith(QLatin1Char('s')) && base.size() >= 2)
        return base.left(base.size() - 1);
    return base;
}

// --- generated values ---

QString ZadProjectWorkbookBuilder::fieldHint(const BlueprintField& field)
{
    // Key and name are joined so that a clue in either is enough: key "unit_price" with name
    // "Amount" gives "unit price amount".
    QString hint = (field.key + QLatin1Char(' ') + field.name).trimmed().toLower();
    hint.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    return hint;
}

double ZadProjectWorkbookBuilder::sampleNumber(const QString& fieldHint, qsizetype position)
{
    const double n = double(position + 1);
    // The first group that matches wins, so the order decides between hints that hold several
    // words: "reorder quantity" at position 0 gives 7, not the 13 of the quantity group, and
    // "total cost" gives 14, not 1250. The threshold numbers stay below the stock numbers of the
    // same position: 7 against 27 at position 0, 9 against 34 at position 1.
    if (containsAny(fieldHint, { "reorder", "minimum", "threshold" }))
        return 2 * n + 5;
    if (containsAny(fieldHint, { "current", "stock", "inventory" }))
        return 7 * n + 20;
    if (containsAny(fieldHint, { "quantity", "qty", "count" }))
        return 3 * n + 10;
    if (containsAny(fieldHint, { "price", "cost" }))
        return 5 * n + 9;
    if (containsAny(fieldHint, { "amount", "total", "value" }))
        return 250 * n + 1000;
    return 10 * n;
}

QString ZadProjectWorkbookBuilder::sampleText(const QString& fieldHint, const QString& tableName, qsizetype position)
{
    const qsizetype n = position + 1;
    // Order matters here too: "product sku" gives "SKU-001" and "item code" gives "CODE-001",
    // because both are tested before the general name words. Those words use the singular table
    // name, so "Products" gives "Product 1", while a hint without a clue keeps "Products 1".
    if (fieldHint.contains(QLatin1String("sku")))
        return QStringLiteral("SKU-") + zeroPadded(n, 3);
    if (fieldHint.contains(QLatin1String("phone")))
        return QStringLiteral("+1 555 010") + QString::number(n);
    if (fieldHint.contains(QLatin1String("address")))
        return QString::number(n + 100) + QStringLiteral(" Market Street");
    if (containsAny(fieldHint, { "city", "location", "warehouse" })) {
        static const char* const places[]
            = { "North Warehouse", "South Warehouse", "Main Store", "Overflow Storage", "Receiving Dock" };
        // The divisor has to stay equal to the number of places above; position 5 starts again
        // with the first.
        return QLatin1String(places[position % 5]);
    }
    if (containsAny(fieldHint, { "note", "description" }))
        return QStringLiteral("Starter note ") + QString::number(n);
    if (fieldHint.contains(QLatin1String("code")))
        return QStringLiteral("CODE-") + zeroPadded(n, 3);
    if (containsAny(fieldHint, { "name", "title", "product", "item" }))
        return singularName(tableName) + QLatin1Char(' ') + QString::number(n);
    return humanizedName(tableName, QStringLiteral("Record")) + QLatin1Char(' ') + QString::number(n);
}

std::optional<ZadProjectWorkbookBuilder::SampleValue> ZadProjectWorkbookBuilder::sampleValue(
    const BlueprintField& field, const QString& tableName, qsizetype position)
{
    const qsizetype n = position + 1;
    switch (field.type) {
    case ZavovozCloudZadFieldType::checkbox:
        return SampleValue(position % 2 == 0);
    case ZavovozCloudZadFieldType::date:
        // The day stops at 28, so every record from position 27 on shares that day.
        return SampleValue(QStringLiteral("2026-07-") + zeroPadded(std::min<qsizetype>(n, 28), 2));
    case ZavovozCloudZadFieldType::email:
        return SampleValue(QStringLiteral("contact") + QString::number(n) + QLatin1Char('@') + sampleDomain());
    case ZavovozCloudZadFieldType::linkedRecord:
        // Links wait for fillDefaultLinks(), because the keys of the target records are not
        // settled yet at this point.
        return std::nullopt;
    case ZavovozCloudZadFieldType::multiSelect: {
        const QStringList labels = SelectOptionLabels::uniqueOptionLabels(field.options);
        // With two or more labels the record takes two neighbours, wrapping round: labels A, B, C
        // at position 2 give C and A. A single label is not taken twice, and no labels give an
        // empty list.
        if (labels.size() <= 1)
            return SampleValue(labels);
        return SampleValue(
            QStringList { labels.at(position % labels.size()), labels.at((position + 1) % labels.size()) });
    }
    case ZavovozCloudZadFieldType::number:
        return SampleValue(sampleNumber(fieldHint(field), position));
    case ZavovozCloudZadFieldType::singleSelect: {
        const QStringList labels = SelectOptionLabels::uniqueOptionLabels(field.options);
        // An empty text still counts as a value for the field, but makeSheet() writes no cell for
        // it.
        return SampleValue(labels.isEmpty() ? QString() : labels.at(position % labels.size()));
    }
    case ZavovozCloudZadFieldType::text:
        return SampleValue(sampleText(fieldHint(field), tableName, position));
    case ZavovozCloudZadFieldType::url:
        return SampleValue(QStringLiteral("https://") + sampleDomain() + QLatin1Char('/')
            + slug(tableName, QStringLiteral("record")) + QLatin1Char('-') + QString::number(n));
    }
    return std::nullopt;
}

QMap<QString, ZadProjectWorkbookBuilder::SampleValue> ZadProjectWorkbookBuilder::fillMissingSampleValues(
    const QMap<QString, SampleValue>& values, const QList<BlueprintField>& fields, const QString& tableName,
    qsizetype position)
{
    QMap<QString, SampleValue> filled = values;
    for (const BlueprintField& field : fields) {
        // A value that is present is kept whatever its type or content, even an empty text. When
        // two fields share a key, the first one's type decides the generated value, because the
        // key is then already filled.
        if (field.type == ZavovozCloudZadFieldType::linkedRecord || filled.contains(field.key))
            continue;
        if (std::optional<SampleValue> value = sampleValue(field, tableName, position))
            filled.insert(field.key, *value);
    }
    return filled;
}

QMap<QString, ZadProjectWorkbookBuilder::SampleValue> ZadProjectWorkbookBuilder::generatedSampleValues(
    const QList<BlueprintField>& fields, const QString& tableName, qsizetype position)
{
    return fillMissingSampleValues({}, fields, tableName, position);
}

ZadProjectWorkbookBuilder::SampleRecord ZadProjectWorkbookBuilder::fillDefaultLinks(const SampleRecord& record,
    qsizetype position, const QList<BlueprintField>& fields, const RecordsByTable& recordsOfAllTables)
{
    SampleRecord filled = record;
    for (const BlueprintField& field : fields) {
        if (field.type != ZavovozCloudZadFieldType::linkedRecord)
            continue;
        // A missing value, a value of another type and an empty key list all count as no link.
        // keys points into filled.values, so it must not be used after the insert below.
        const QStringList* keys = linkKeysIn(filled.values, field.key);
        if (keys && !keys->isEmpty())
            continue;
        if (!field.targetTableKey)
            continue;
        // Record k links to target k modulo the number of targets: with three targets, records 0
        // to 4 link to targets 0, 1, 2, 0, 1. An empty target table leaves the field without a
        // default link.
        const QList<SampleRecord> targets = recordsOfAllTables.value(*field.targetTableKey);
        if (targets.isEmpty())
            continue;
        filled.values.insert(
            field.key, SampleValue(ZavovozCloudZadLinkedRecordKeys { { targets.at(position % targets.size()).key } }));
    }
    return filled;
}

ZadProjectWorkbookBuilder::RecordsByTable ZadProjectWorkbookBuilder::groupSampleRecordsByTable(
    const QList<SampleRecord>& records)
{
    RecordsByTable grouped;
    for (const SampleRecord& record : records)
        grouped[record.tableKey].append(record);
    return grouped;
}

QList<ZadProjectWorkbookBuilder::SampleRecord> ZadProjectWorkbookBuilder::normalizedSampleRecords(
    const QList<SampleRecord>& records, const QList<BlueprintTable>& builtTables, qsizetype minimum)
{
    RecordsByTable byTable;
    // Every built table gets an entry, even without records, so that it can be filled up below;
    // records of any other table key are dropped.
    for (const BlueprintTable& table : builtTables)
        byTable.insert(table.key, {});
    for (const SampleRecord& record : records)
        if (byTable.contains(record.tableKey))
            byTable[record.tableKey].append(record);

    // New keys, and per table the new key of each original key (its first record) so that
    // links written with the keys Zad gave its records find them again.
    QHash<QString, QHash<QString, QString>> newKeyByOriginal;
    for (const BlueprintTable& table : builtTables) {
        // Record keys are unique within a table only, which is enough because a link names its
        // target table through its field.
        QSet<QString> used;
        QList<SampleRecord>& rows = byTable[table.key];
        QHash<QString, QString>& renamed = newKeyByOriginal[table.key];
        for (qsizetype i = 0; i < rows.size(); ++i) {
            SampleRecord& row = rows[i];
            const QString original = row.key.trimmed();
            // A record without a key gets a text of its own first, so it becomes "legacy_row_2" at
            // index 1; the prefix "row" is only used for a key without letters or numbers, such as
            // "#".
            const QString text = original.isEmpty() ? QStringLiteral("legacy_row_") + QString::number(i + 1) : original;
            // "Row 1" and "row-1" both slug to "row_1", so the second becomes "row_1_2"; renamed
            // keeps the exact originals apart.
            row.key = uniqueSlug(text, QStringLiteral("row"), i, used);
            if (!original.isEmpty() && !renamed.contains(original))
                renamed.insert(original, row.key);
            row.values = fillMissingSampleValues(row.values, table.fields_, table.name, i);
        }
    }
    // Needs the renaming of all tables, because a link may point to a table handled later in the
    // loop above. The records added below need no renaming, as they are created with final keys
    // and without links.
    relinkRenamedKeys(byTable, builtTables, newKeyByOriginal);

    for (const BlueprintTable& table : builtTables) {
        QList<SampleRecord>& rows = byTable[table.key];
        QSet<QString> used;
        for (const SampleRecord& row : std::as_const(rows))
            used.insert(row.key);
        const QString base = slug(table.key, QStringLiteral("record"));
        // Each turn adds one record with c as its position, so the loop ends at minimum: with one
        // record in "tasks", the next is "tasks_2" and gets the values for position 1. Tables
        // already at the minimum or above are not cut.
        while (rows.size() < minimum) {
            const qsizetype c = rows.size();
            SampleRecord added;
            added.key = uniqueSlug(base + QLatin1Char('_') + QString::number(c + 1), QStringLiteral("sample"), c, used);
            added.tableKey = table.key;
            added.values = generatedSampleValues(table.fields_, table.name, c);
            rows.append(added);
        }
    }

    // Default links are chosen only after every table has its full set of records, so they can
    // point to added ones too. The result comes out table by table, in the order of builtTables.
    const RecordsByTable targets = byTable;
    QList<SampleRecord> result;
    for (const BlueprintTable& table : builtTables) {
        const QList<SampleRecord>& rows = targets[table.key];
        for (qsizetype k = 0; k < rows.size(); ++k)
            result.append(fillDefaultLinks(rows.at(k), k, table.fields_, targets));
    }
    return result;
}

ZadProjectWorkbookBuilder::KeyedIDsByTable ZadProjectWorkbookBuilder::makeRecordIDs(
    const RecordsByTable& records, const QList<BlueprintTable>& builtTables)
{
    KeyedIDsByTable ids;
    for (const BlueprintTable& table : builtTables) {
        KeyedIDs& tableIDs = ids[table.key];
        for (const SampleRecord& record : records.value(table.key)) {
            const QString key = record.key.trimmed();
            // After normalization the keys are unique in their table, so every record gets an
            // identifier of its own; a repeated key would share the first one's. makeRecordLinks()
            // and makeWorkbook() look up with the same trimmed key.
            if (!tableIDs.contains(key))
                tableIDs.insert(key, QUuid::createUuid());
        }
    }
    return ids;
}

// --- views ---

KanbanViewConfiguration ZadProjectWorkbookBuilder::kanbanConfiguration(
    const BlueprintTable& table, const KeyedIDsByTable& fieldIDsByTable)
{
    KanbanViewConfiguration kanban;
    const KeyedIDs fieldIDs = fieldIDsByTable.value(table.key);
    // Only the first single select field counts: the loop stops there even when it has no
    // identifier, and without such a field the grouping stays as constructed.
    for (const BlueprintField& field : table.fields_) {
        if (field.type == ZavovozCloudZadFieldType::singleSelect) {
            if (fieldIDs.contains(field.key))
                kanban.groupFieldID = fieldIDs.value(field.key);
            break;
        }
    }
    return kanban;
}

CalendarViewConfiguration ZadProjectWorkbookBuilder::calendarConfiguration(
    const BlueprintTable& table, const KeyedIDsByTable& fieldIDsByTable)
{
    CalendarViewConfiguration calendar;
    const KeyedIDs fieldIDs = fieldIDsByTable.value(table.key);
    // Holds up to two date fields in field order, the first for the start and the second for the
    // end. An entry without an identifier still takes its place, so a missing start never moves
    // the second field into it.
    QList<std::optional<QUuid>> dates;
    for (const BlueprintField& field : table.fields_) {
        if (field.type != ZavovozCloudZadFieldType::date)
            continue;
        dates.append(fieldIDs.contains(field.key) ? std::optional<QUuid>(fieldIDs.value(field.key)) : std::nullopt);
        if (dates.size() == 2)
            break;
    }
    if (!dates.isEmpty())
        calendar.startDateFieldID = dates.at(0);
    if (dates.size() > 1)
        calendar.endDateFieldID = dates.at(1);
    return calendar;
}

QList<SheetView> ZadProjectWorkbookBuilder::makeViews(
    const BlueprintTable& table, const Blueprint& blueprint, const KeyedIDsByTable& fieldIDsByTable)
{
    QList<SheetView> views { SheetView::makeDefault() };
    // Names are compared case-folded and include the default view's, so a proposed view that
    // repeats a name is left out rather than renamed.
    QSet<QString> takenNames { views.first().name.toCaseFolded() };
    const KanbanViewConfiguration kanban = kanbanConfiguration(table, fieldIDsByTable);
    const CalendarViewConfiguration calendar = calendarConfiguration(table, fieldIDsByTable);
    for (const cloud::ZavovozCloudZadView& proposed : blueprint.views) {
        if (proposed.tableKey != table.key)
            continue;
        SheetViewType type = SheetViewType::grid;
        QString fallback = QStringLiteral("Grid view");
        if (proposed.type == ZavovozCloudZadViewType::kanban) {
            type = SheetViewType::kanban;
            fallback = QStringLiteral("Kanban view");
        } else if (proposed.type == ZavovozCloudZadViewType::calendar) {
            type = SheetViewType::calendar;
            fallback = QStringLiteral("Calendar view");
        }
        const QString name = trimmedOrFallback(proposed.name, fallback);
        if (takenNames.contains(name.toCaseFolded()))
            continue;
        takenNames.insert(name.toCaseFolded());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        views.append(SheetView(QUuid::createUuid(), name, type, {}, {}, {}, {}, {}, QString(), 0, 1.0, kanban,
            GalleryViewConfiguration { std::nullopt, {}, true }, calendar, false, now, now));
    }
    return views;
}

// --- one table ---

SpreadsheetSheet ZadProjectWorkbookBuilder::makeSheet(const BlueprintTable& table, const Blueprint& blueprint,
    const QList<SampleRecord>& records, const QList<QUuid>& recordIDs, const QUuid& tableID, const KeyedIDs& tableIDs,
    const QHash<QString, QUuid>& primaryFieldIDs, const KeyedIDsByTable& fieldIDsByTable)
{
    const qsizetype fieldCount = table.fields_.size();
    // There are at least four columns, and one row more than the records for the field names. A
    // table with two fields still gets "Field 3" and "Field 4" as headings, but no types or
    // identifiers for them here.
    const qint64 columns = std::max<qint64>(fieldCount, 4);
    const qint64 rows = std::max<qint64>(records.size() + 1, SpreadsheetSheet::minimumRowCount);
    const KeyedIDs fieldIDMap = fieldIDsByTable.value(table.key);

    SpreadsheetSheet::CellMap cells;
    QMap<qint64, SheetColumnType> types;
    QMap<qint64, FieldOptions> options;
    QList<QUuid> fieldIDs;
    QHash<QString, qint64> columnOfKey; // the first field of each key takes its values
    for (qint64 column = 1; column <= columns; ++column) {
        const bool isField = column <= fieldCount;
        const QString fieldName = isField ? table.fields_.at(column - 1).name.trimmed() : QString();
        cells.insert(CellAddress(1, column),
            Cell(fieldName.isEmpty() ? QStringLiteral("Field ") + QString::number(column) : fieldName));
        if (!isField)
            continue;
        const BlueprintField& field = table.fields_.at(column - 1);
        // A later field that repeats a key keeps its column and type but gets a fresh identifier,
        // since the mapped one belongs to the first column of that key.
        const bool firstOfKey = !columnOfKey.contains(field.key);
        if (firstOfKey)
            columnOfKey.insert(field.key, column);
        fieldIDs.append(
            firstOfKey && fieldIDMap.contains(field.key) ? fieldIDMap.value(field.key) : QUuid::createUuid());
        types.insert(column, columnType(field.type));
        if (const std::optional<FieldOptions> fieldOptions = blueprintFieldOptions(field, tableIDs, primaryFieldIDs))
            options.insert(column, *fieldOptions);
    }

    for (qsizetype k = 0; k < records.size(); ++k) {
        const SampleRecord& record = records.at(k);
        for (auto value = record.values.cbegin(); value != record.values.cend(); ++value) {
            // Values whose key names no field are ignored. A link column takes no text from the
            // record, even if the record holds one: its text is derived later from the links.
            const auto column = columnOfKey.constFind(value.key());
            if (column == columnOfKey.cend()
                || table.fields_.at(*column - 1).type == ZavovozCloudZadFieldType::linkedRecord)
                continue;
            const QString text = cellText(value.value()).trimmed();
            // Record 0 goes to row 2, below the field names. A blank text leaves its cell out of
            // the map.
            if (!text.isEmpty())
                cells.insert(CellAddress(k + 2, *column), Cell(text));
        }
    }

    QList<SheetView> views = makeViews(table, blueprint, fieldIDsByTable);
    std::optional<QUuid> activeViewID;
    const auto flagged
        = std::find_if(views.cbegin(), views.cend(), [](const SheetView& view) { return view.isDefault; });
    if (flagged != views.cend())
        activeViewID = flagged->id;
    else if (!views.isEmpty())
        activeViewID = views.first().id;

    SpreadsheetSheet sheet(tableID, trimmedOrFallback(table.name, QStringLiteral("Table")), cells, rows, columns, {},
        types, fieldIDs, recordIDs, options, true, views, activeViewID);
    sheet.ensureStableIdentifiers();
    sheet.normalizeViews();
    return sheet;
}

// --- links ---

QList<WorkbookRecordLink> ZadProjectWorkbookBuilder::makeRecordLinks(const QList<BlueprintTable>& builtTables,
    const RecordsByTable& records, const KeyedIDsByTable& fieldIDsByTable, const KeyedIDsByTable& recordIDsByTable)
{
    QList<WorkbookRecordLink> links;
    for (const BlueprintTable& table : builtTables) {
        const KeyedIDs recordIDs = recordIDsByTable.value(table.key);
        const KeyedIDs fieldIDs = fieldIDsByTable.value(table.key);
        for (const SampleRecord& record : records.value(table.key)) {
            const auto recordID = recordIDs.constFind(record.key.trimmed());
            if (recordID == recordIDs.cend())
                continue;
            for (const BlueprintField& field : table.fields_) {
                if (field.type != ZavovozCloudZadFieldType::linkedRecord)
                    continue;
                const auto fieldID = fieldIDs.constFind(field.key);
                if (fieldID == fieldIDs.cend() || !field.targetTableKey
                    || !recordIDsByTable.contains(*field.targetTableKey))
                    continue;
                const KeyedIDs targets = recordIDsByTable.value(*field.targetTableKey);
                QList<QUuid> targetIDs;
                // Unknown keys are dropped one by one and the others keep their order: keys "t_1",
                // "x", "t_2" with no record "x" give two targets. A field left without targets
                // gets no link entry at all.
                if (const QStringList* keys = linkKeysIn(record.values, field.key)) {
                    for (const QString& key : *keys) {
                        const auto target = targets.constFind(key.trimmed());
                        if (target != targets.cend())
                            targetIDs.append(*target);
                    }
                }
                if (!targetIDs.isEmpty())
                    links.append(WorkbookRecordLink { *recordID, *fieldID, targetIDs });
            }
        }
    }
    return links;
}

void ZadProjectWorkbookBuilder::applyLinkedRecordText(
    QList<SpreadsheetSheet>& tables, const QList<WorkbookRecordLink>& links)
{
    // The indexes cover all sheets before the first link is handled, because a link may run
    // between any two of them.
    QHash<QUuid, qsizetype> tablePositions;
    QHash<QUuid, Place> fieldPlaces;
    QHash<QUuid, Place> recordPlaces;
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const SpreadsheetSheet& table = tables.at(t);
        tablePositions.insert(table.id(), t);
        for (qsizetype i = 0; i < table.fieldIDs().size(); ++i)
            fieldPlaces.insert(table.fieldIDs().at(i), Place { t, i + 1 });
        for (qsizetype i = 0; i < table.recordIDs().size(); ++i)
            recordPlaces.insert(table.recordIDs().at(i), Place { t, i });
    }

    for (const WorkbookRecordLink& link : links) {
        const auto field = fieldPlaces.constFind(link.sourceFieldID);
        if (field == fieldPlaces.cend())
            continue;
        // source is changed while target below is only read, and both may be the same sheet when a
        // table links to itself. The references hold because the list is never resized here, and
        // the names are collected before the cell is written.
        SpreadsheetSheet& source = tables[field->table];
        const qint64 column = field->index;
        if (source.columnType(column) != SheetColumnType::linkedRecord)
            continue;
        const std::optional<FieldOptions> options = source.fieldOptions().contains(column)
            ? std::optional<FieldOptions>(source.fieldOptions().value(column))
            : std::nullopt;
        if (!options || !options->linkedRecord || !options->linkedRecord->targetTableID
            || !tablePositions.contains(*options->linkedRecord->targetTableID))
            continue;
        const auto sourceRecord = recordPlaces.constFind(link.sourceRecordID);
        // The record has to sit in the same table as the link's field; otherwise its row would be
        // used in the wrong sheet.
        if (sourceRecord == recordPlaces.cend() || sourceRecord->table != field->table)
            continue;
        const qsizetype targetPosition = tablePositions.value(*options->linkedRecord->targetTableID);
        const SpreadsheetSheet& target = tables.at(targetPosition);

        const qint64 displayColumn = linkDisplayColumn(options->linkedRecord->displayFieldID, target, fieldPlaces);
        const QStringList texts = linkedRecordNames(link, target, targetPosition, displayColumn, recordPlaces);
        if (texts.isEmpty())
            continue;
        // The same offset as in linkedRecordNames(); the two have to change together, and with the
        // rows that makeSheet() fills.
        const qint64 row = std::max<qint64>(sourceRecord->index + (source.usesHeaderRow() ? 2 : 1), 1);
        if (std::optional<Cell> cell = LinkedRecordDerivedRefresh::derivedCell(texts.join(QStringLiteral(", "))))
            source.mutableCells().insert(CellAddress(row, std::max<qint64>(column, 1)), *cell);
    }
}

// --- the entry ---

Workbook ZadProjectWorkbookBuilder::makeWorkbook(const Blueprint& blueprint)
{
    const QString name = trimmedOrFallback(blueprint.projectName, QStringLiteral("Zad Project"));
    const QList<BlueprintTable> built = builtTablesOf(blueprint);
    // A blueprint in which no table has fields is refused, so everything below may rely on at
    // least one table with at least one field.
    if (built.isEmpty())
        throw ZavovozCloudZadProjectWorkbookError(ZavovozCloudZadProjectWorkbookError::Kind::emptyBlueprint);

    KeyedIDs tableIDs;
    KeyedIDsByTable fieldIDsByTable;
    QHash<QString, QUuid> primaryFieldIDs;
    // All tables and fields get identifiers before any sheet is made, since the options of a link
    // field need the identifier of a table that may come later.
    for (const BlueprintTable& table : built) {
        tableIDs.insert(table.key, QUuid::createUuid());
        KeyedIDs& fieldIDs = fieldIDsByTable[table.key];
        QUuid firstFieldID;
        for (const BlueprintField& field : table.fields_) {
            // A null identifier marks a repeated key, for which the first field's identifier is
            // kept. The table's first field always sets its own, so the primary field is the one
            // in column 1.
            const QUuid id = fieldIDs.contains(field.key) ? QUuid() : QUuid::createUuid();
            if (!id.isNull())
                fieldIDs.insert(field.key, id);
            if (firstFieldID.isNull())
                firstFieldID = fieldIDs.value(field.key);
        }
        primaryFieldIDs.insert(table.key, firstFieldID);
    }

    const RecordsByTable records
        = groupSampleRecordsByTable(normalizedSampleRecords(blueprint.sampleRecords, built, minimumSampleRecords));
    const KeyedIDsByTable recordIDsByTable = makeRecordIDs(records, built);

    QList<SpreadsheetSheet> sheets;
    for (const BlueprintTable& table : built) {
        const QList<SampleRecord> rows = records.value(table.key);
        const KeyedIDs ids = recordIDsByTable.value(table.key);
        QList<QUuid> recordIDs;
        // recordIDs follows the order of rows, the same order in which makeSheet() writes them, so
        // index k here is row k + 2 in the sheet.
        for (const SampleRecord& row : rows)
            recordIDs.append(ids.value(row.key.trimmed()));
        sheets.append(makeSheet(
            table, blueprint, rows, recordIDs, tableIDs.value(table.key), tableIDs, primaryFieldIDs, fieldIDsByTable));
    }

    const QList<WorkbookRecordLink> links = makeRecordLinks(built, records, fieldIDsByTable, recordIDsByTable);
    // Changes the sheets in place, so it has to come before they are handed to the workbook.
    applyLinkedRecordText(sheets, links);
    return Workbook(1, name, sheets, 0, {}, links);
}

} // namespace zavovoz
