/*
 * Decodes the import service's JSON into plain structures and builds a SpreadsheetSheet from a
 * table on request. fromJson walks down through project, tables, fields and records, reading
 * objects through an ObjectReader that knows its path; the first wrong value ends the whole
 * decoding with a ModelDecodingError. Field types and cell values stay text at that stage.
 * makeSheet later turns them into column types, options and typed cells, with field order giving
 * the columns and record order the rows. It changes nothing in the response, so it can be called
 * again.
 */
#include "ImportExport/GoogleSheets/GoogleSheetsImportResponse.h"

#include "ImportExport/SelectOptionLabels.h"
#include "Model/ModelDecodingError.h"
#include "Model/SheetView.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"
#include "Support/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace zavovoz {

namespace {

using DecodingKind = ModelDecodingError::Kind;

// Reads one JSON object with the decoder's rules: required keys present and not null,
// optional ones missing or null, every present value of its declared type.
class ObjectReader {
public:
    // The path is kept only for error texts. Each level extends its parent's, so a bad name is
    // reported as, for example, "project.tables[0].fields[3].name".
    ObjectReader(const QJsonValue& value, QString path)
        : m_path(std::move(path))
    {
        if (!value.isObject())
            throw ModelDecodingError(m_path + QStringLiteral(": expected an object"), DecodingKind::typeMismatch);
        m_object = value.toObject();
    }

    QString string(const char* key) const { return asString(required(key), key); }
    // Missing and null both give no value, but a value of the wrong type still throws: an optional
    // key is not a lenient one.
    std::optional<QString> optionalString(const char* key) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        return isAbsent(value) ? std::nullopt : std::optional(asString(value, key));
    }
    bool boolean(const char* key) const
    {
        const QJsonValue value = required(key);
        if (!value.isBool())
            throw mismatch(key, "a boolean");
        return value.toBool();
    }
    QUuid uuid(const char* key) const { return asUuid(required(key), place(key)); }
    std::optional<QUuid> optionalUuid(const char* key) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        return isAbsent(value) ? std::nullopt : std::optional(asUuid(value, place(key)));
    }
    QJsonArray array(const char* key) const { return asArray(required(key), key); }
    std::optional<QJsonArray> optionalArray(const char* key) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        return isAbsent(value) ? std::nullopt : std::optional(asArray(value, key));
    }
    // Gives undefined for a missing key and checks nothing, so callers have to test for undefined
    // and null themselves before reading on.
    QJsonValue value(const char* key) const { return m_object.value(QLatin1String(key)); }
    QJsonValue requiredValue(const char* key) const { return required(key); }
    QString place(const char* key) const { return m_path + QLatin1Char('.') + QLatin1String(key); }

    // Static and given the full place, because a UUID inside an array has an index and no key. A
    // value that is no string fails as typeMismatch, a string that is no UUID as dataCorrupted.
    static QUuid asUuid(const QJsonValue& value, const QString& place)
    {
        if (!value.isString())
            throw ModelDecodingError(place + QStringLiteral(": expected a string"), DecodingKind::typeMismatch);
        const std::optional<QUuid> id = UuidText::parse(value.toString());
        if (!id)
            throw ModelDecodingError(place + QStringLiteral(": not a UUID"), DecodingKind::dataCorrupted);
        return *id;
    }

private:
    static bool isAbsent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }
    // Null counts as missing, so {"name": null} fails as keyNotFound and not as typeMismatch.
    QJsonValue required(const char* key) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (isAbsent(value))
            throw ModelDecodingError(place(key) + QStringLiteral(": required key missing"), DecodingKind::keyNotFound);
        return value;
    }
    ModelDecodingError mismatch(const char* key, const char* expected) const
    {
        return ModelDecodingError(
            place(key) + QStringLiteral(": expected ") + QLatin1String(expected), DecodingKind::typeMismatch);
    }
    QString asString(const QJsonValue& value, const char* key) const
    {
        if (!value.isString())
            throw mismatch(key, "a string");
        return value.toString();
    }
    QJsonArray asArray(const QJsonValue& value, const char* key) const
    {
        if (!value.isArray())
            throw mismatch(key, "an array");
        return value.toArray();
    }

    QString m_path;
    QJsonObject m_object;
};

// The index counts from 0, so the third table is "project.tables[2]".
QString indexed(const QString& place, qsizetype index)
{
    return place + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

QStringList decodeStrings(const QJsonArray& array, const QString& place)
{
    QStringList texts;
    for (qsizetype i = 0; i < array.size(); ++i) {
        // One wrong element refuses the whole list; none is skipped or converted.
        if (!array.at(i).isString())
            throw ModelDecodingError(
                indexed(place, i) + QStringLiteral(": expected a string"), DecodingKind::typeMismatch);
        texts.append(array.at(i).toString());
    }
    return texts;
}

QList<QUuid> decodeUuids(const QJsonArray& array, const QString& place)
{
    QList<QUuid> ids;
    for (qsizetype i = 0; i < array.size(); ++i)
        ids.append(ObjectReader::asUuid(array.at(i), indexed(place, i)));
    return ids;
}

GoogleSheetsImportResponse::Field decodeField(const QJsonValue& json, const QString& path)
{
    const ObjectReader reader(json, path);
    GoogleSheetsImportResponse::Field field;
    field.id = reader.optionalUuid("id");
    field.name = reader.string("name");
    // Kept as the service's text and mapped to a SheetColumnType only in makeSheet, so an unknown
    // type name does not fail the decoding.
    field.type = reader.string("type");
    // Missing options stay unset, which differs from an empty list here; importedFieldOptions
    // later treats both as no labels.
    if (const std::optional<QJsonArray> options = reader.optionalArray("options"))
        field.options = decodeStrings(*options, reader.place("options"));
    const QJsonValue linked = reader.value("linkedRecord");
    if (!linked.isUndefined() && !linked.isNull()) {
        // Once the object is there, its own required keys apply: a linkedRecord without
        // allowsMultiple fails the whole answer.
        const ObjectReader options(linked, reader.place("linkedRecord"));
        field.linkedRecord = GoogleSheetsImportResponse::Field::LinkedRecord { options.uuid("targetTableId"),
            options.optionalUuid("displayFieldId"), options.boolean("allowsMultiple") };
    }
    const QJsonValue lookup = reader.value("lookup");
    if (!lookup.isUndefined() && !lookup.isNull()) {
        const ObjectReader options(lookup, reader.place("lookup"));
        // The values are given by position and both are UUIDs, so swapping them would still
        // compile and would exchange the link field with the field it looks up.
        field.lookup = GoogleSheetsImportResponse::Field::Lookup { options.uuid("linkedFieldId"),
            options.uuid("targetFieldId") };
    }
    return field;
}

GoogleSheetsImportResponse::Record decodeRecord(const QJsonValue& json, const QString& path)
{
    const ObjectReader reader(json, path);
    GoogleSheetsImportResponse::Record record;
    record.id = reader.optionalUuid("id");
    const QJsonValue cells = reader.requiredValue("cells");
    if (!cells.isObject())
        throw ModelDecodingError(
            reader.place("cells") + QStringLiteral(": expected an object"), DecodingKind::typeMismatch);
    const QJsonObject object = cells.toObject();
    // Keys are field names, not ids, and makeSheet finds the values by them. Every value must be a
    // string: "5" is accepted, while a bare 5 or a null throws.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            throw ModelDecodingError(
                reader.place("cells") + QLatin1Char('.') + it.key() + QStringLiteral(": expected a string"),
                DecodingKind::typeMismatch);
        record.cells.insert(it.key(), it.value().toString());
    }
    return record;
}

GoogleSheetsImportResponse::Table decodeTable(const QJsonValue& json, const QString& path)
{
    const ObjectReader reader(json, path);
    GoogleSheetsImportResponse::Table table;
    table.id = reader.optionalUuid("id");
    table.name = reader.string("name");
    const QJsonArray fields = reader.array("fields");
    for (qsizetype i = 0; i < fields.size(); ++i)
        table.fields.append(decodeField(fields.at(i), indexed(reader.place("fields"), i)));
    const QJsonArray records = reader.array("records");
    for (qsizetype i = 0; i < records.size(); ++i)
        table.records.append(decodeRecord(records.at(i), indexed(reader.place("records"), i)));
    return table;
}

GoogleSheetsImportResponse::Warning decodeWarning(const QJsonValue& json, const QString& path)
{
    const ObjectReader reader(json, path);
    // Filled by position, with three optional UUIDs in a row. Their order has to follow that of
    // the Warning members, as the compiler would not notice a swap.
    return GoogleSheetsImportResponse::Warning { reader.string("code"), reader.string("message"),
        reader.optionalUuid("tableId"), reader.optionalUuid("fieldId"), reader.optionalUuid("recordId"),
        reader.optionalString("formula") };
}

GoogleSheetsImportResponse::Project decodeProject(const QJsonValue& json)
{
    const ObjectReader reader(json, QStringLiteral("project"));
    GoogleSheetsImportResponse::Project project;
    project.name = reader.string("name");
    const QJsonArray tables = reader.array("tables");
    for (qsizetype i = 0; i < tables.size(); ++i)
        project.tables.append(decodeTable(tables.at(i), indexed(reader.place("tables"), i)));
    // Links and warnings stay unset when absent, so a caller can tell that from an empty list;
    // logSummary prints 0 for both.
    if (const std::optional<QJsonArray> links = reader.optionalArray("links")) {
        QList<GoogleSheetsImportResponse::Link> decoded;
        for (qsizetype i = 0; i < links->size(); ++i) {
            const ObjectReader link(links->at(i), indexed(reader.place("links"), i));
            // Target ids carry the link's path too, so the second bad target of the first link is
            // reported at "project.links[0].targetRecordIds[1]".
            decoded.append({ link.uuid("sourceRecordId"), link.uuid("sourceFieldId"),
                decodeUuids(link.array("targetRecordIds"), link.place("targetRecordIds")) });
        }
        project.links = decoded;
    }
    if (const std::optional<QJsonArray> warnings = reader.optionalArray("warnings")) {
        QList<GoogleSheetsImportResponse::Warning> decoded;
        for (qsizetype i = 0; i < warnings->size(); ++i)
            decoded.append(decodeWarning(warnings->at(i), indexed(reader.place("warnings"), i)));
        project.warnings = decoded;
    }
    return project;
}

// A record value's kind: formulas by their "=", numbers as the C locale reads them whole
// (infinity and NaN too), text otherwise.
CellType importedCellType(const QString& text)
{
    // makeSheet passes trimmed, non-empty text, so a leading space cannot hide the "=" and no
    // empty kind is needed.
    if (text.startsWith(QLatin1Char('=')))
        return CellType::formula;
    // Wider than DelimitedTextParser::importedCell, which leaves "NaN" as text; here it makes a
    // number cell.
    return NumberText::parseCLocale(text) ? CellType::number : CellType::text;
}

FieldOptions importedFieldOptions(const GoogleSheetsImportResponse::Field& field, SheetColumnType type)
{
    FieldOptions options;
    // The column type decides which part of the field is used: labels sent along with a text
    // column, for instance, are dropped.
    switch (type) {
    case SheetColumnType::singleSelect:
    case SheetColumnType::multiSelect: {
        QList<SelectOption> choices;
        // Choices get new ids at each call, so two sheets made from one response do not share
        // option ids.
        for (const QString& label : SelectOptionLabels::uniqueOptionLabels(field.options.value_or(QStringList())))
            choices.append(SelectOption(UuidText::createOrdered(), label));
        options.select = SelectFieldOptions(choices);
        break;
    }
    case SheetColumnType::linkedRecord:
        // Without the object the options keep their defaults, while the column itself still counts
        // as a linked record.
        if (field.linkedRecord)
            options.linkedRecord = LinkedRecordFieldOptions(field.linkedRecord->targetTableId, std::nullopt,
                field.linkedRecord->allowsMultiple, field.linkedRecord->displayFieldId);
        break;
    case SheetColumnType::lookup:
        if (field.lookup)
            options.lookup = LookupFieldOptions(field.lookup->linkedFieldId, field.lookup->targetFieldId);
        break;
    // Listed one by one without a default, so that a compiler can point here when a type is added.
    case SheetColumnType::text:
    case SheetColumnType::number:
    case SheetColumnType::date:
    case SheetColumnType::email:
    case SheetColumnType::url:
    case SheetColumnType::boolean:
    case SheetColumnType::formula:
    case SheetColumnType::button:
    case SheetColumnType::file:
    case SheetColumnType::createdAt:
    case SheetColumnType::updatedAt:
        break;
    }
    return options;
}

} // namespace

GoogleSheetsImportResponse GoogleSheetsImportResponse::fromJson(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw ModelDecodingError(QStringLiteral("not JSON: ") + parseError.errorString());
    // An array at the top is valid JSON but still refused, since the keys below need an object.
    if (!document.isObject())
        throw ModelDecodingError(QStringLiteral("expected an object"), DecodingKind::typeMismatch);
    const ObjectReader reader(document.object(), QStringLiteral("response"));
    // Both source and project are required, so an answer lacking either is refused in full.
    const ObjectReader source(reader.requiredValue("source"), QStringLiteral("source"));
    // apiRequestID stays unset here: it comes from a response header, not from the body, and
    // GoogleSheetsImportClient adds it afterwards.
    GoogleSheetsImportResponse response;
    response.source = Source { source.string("type"), source.string("spreadsheetId") };
    response.project = decodeProject(reader.requiredValue("project"));
    return response;
}

QString GoogleSheetsImportResponse::logSummary() const
{
    qsizetype fields = 0;
    qsizetype records = 0;
    qsizetype cells = 0;
    // Totals run over all tables: two tables with 3 and 4 fields print fields=7.
    for (const Table& table : project.tables) {
        fields += table.fields.size();
        records += table.records.size();
        for (const Record& record : table.records)
            cells += record.cells.size();
    }
    return QStringLiteral("api_request_id=") + apiRequestID.value_or(QStringLiteral("missing"))
        + QStringLiteral(" project=\"") + project.name + QStringLiteral("\" tables=")
        + QString::number(project.tables.size()) + QStringLiteral(" fields=") + QString::number(fields)
        + QStringLiteral(" records=") + QString::number(records) + QStringLiteral(" non_empty_cells=")
        + QString::number(cells) + QStringLiteral(" links=")
        + QString::number(project.links ? project.links->size() : 0) + QStringLiteral(" warnings=")
        + QString::number(project.warnings ? project.warnings->size() : 0);
}

SpreadsheetSheet GoogleSheetsImportResponse::Table::makeSheet() const
{
    // Entry 0 belongs to column 1, and so on in field order. An id the service sent must be kept,
    // because links and lookups name fields by it; only a missing one is made up.
    QList<QUuid> fieldIDs;
    for (const Field& field : fields)
        fieldIDs.append(field.id.value_or(UuidText::createOrdered()));
    // Entry k belongs to sheet row k + 2. A record without an id gets a new one at every call, so
    // only ids sent by the service stay the same between two sheets of one table.
    QList<QUuid> recordIDs;
    for (const Record& record : records)
        recordIDs.append(record.id.value_or(UuidText::createOrdered()));

    SpreadsheetSheet::CellMap cells;
    QMap<qint64, SheetColumnType> columnTypes;
    QMap<qint64, FieldOptions> fieldOptions;
    for (qsizetype index = 0; index < fields.size(); ++index) {
        const Field& field = fields.at(index);
        // Columns count from 1 and row 1 holds the field names, so field 0 has its name in row 1,
        // column 1.
        const qint64 column = index + 1;
        cells.insert(CellAddress(1, column), Cell(field.name));
        const SheetColumnType type = sheetColumnTypeFromLenientRawValue(field.type);
        columnTypes.insert(column, type);
        const FieldOptions options = importedFieldOptions(field, type);
        if (!options.isEmpty())
            fieldOptions.insert(column, options);
    }
    // Rows are filled in order so each column's cells append to its last block.
    for (qsizetype k = 0; k < records.size(); ++k) {
        const Record& record = records.at(k);
        for (qsizetype index = 0; index < fields.size(); ++index) {
            // The name must match exactly. A field the record lacks gets no cell, a key that names
            // no field is passed over, and two fields of one name both read the same entry.
            const auto found = record.cells.constFind(fields.at(index).name);
            if (found == record.cells.constEnd())
                continue;
            // The trimmed text is what gets typed and stored: " 5 " becomes a number cell holding
            // "5". White space alone makes no cell, so blanks take no room in the map.
            const QString text = TextServices::trimmed(found.value());
            if (text.isEmpty())
                continue;
            // k + 2 steps past the header row: record 0, field index 2 lands in row 2, column 3.
            cells.insert(CellAddress(k + 2, index + 1), Cell(text, std::nullopt, importedCellType(text)));
        }
    }

    // Records plus the header, but at least 32: 0 and 31 records both give 32, and 32 records give
    // 33.
    const qint64 rowCountHint = records.size() < 32 ? 32 : records.size() + 1;
    // A table without fields still gets one column.
    const qint64 columnCountHint = fields.isEmpty() ? 1 : fields.size();
    // Made once and used twice below, in the list of views and as the id at the end, so that the
    // two agree.
    const SheetView view = SheetView::makeDefault();
    // cells is moved into the sheet here and must not be read afterwards. fieldIDs and recordIDs
    // are matched by position, so they have to keep the order in which the cells were placed.
    SpreadsheetSheet sheet(id.value_or(UuidText::createOrdered()), name, std::move(cells), rowCountHint,
        columnCountHint, {}, columnTypes, fieldIDs, recordIDs, fieldOptions, true, { view }, view.id);
    sheet.ensureStableIdentifiers();
    sheet.normalizeViews();
    return sheet;
}

} // namespace zavovoz
