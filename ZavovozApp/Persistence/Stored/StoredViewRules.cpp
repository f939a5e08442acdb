#include "Persistence/Stored/StoredViewRules.h"

#include "Model/ModelDecodingError.h"
#include "Model/WorkbookJsonFields.h"
#include "Persistence/Stored/TypedCellColumns.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace zavovoz {

namespace {

QJsonObject requiredObject(const QJsonValue& json, const char* what)
{
    return WorkbookJsonFields::toObject(json, QString::fromLatin1(what));
}

template <class Record> QList<Record> decodeArray(const std::optional<QString>& json, const char* what)
{
    QList<Record> records;
    if (!json)
        return records;
    const QJsonArray array
        = WorkbookJsonFields::toArray(StoredViewRules::parseJSONText(*json), QString::fromLatin1(what));
    for (const QJsonValue& element : array)
        records.append(Record::fromJson(element));
    return records;
}

template <class Record> QString encodeArray(const QList<Record>& records)
{
    QJsonArray array;
    for (const Record& record : records)
        array.append(record.toJson());
    return TypedCellColumns::encodeJSONText(array);
}

} // namespace

QJsonObject StoredFilter::toJson() const
{
    return QJsonObject { { "id", WorkbookJsonFields::fromUuid(id) },
        { "fieldID", WorkbookJsonFields::fromUuid(fieldID) }, { "operation", rawValue(operation) },
        { "value", value } };
}

StoredFilter StoredFilter::fromJson(const QJsonValue& json)
{
    const QJsonObject object = requiredObject(json, "filter");
    StoredFilter filter;
    filter.id = WorkbookJsonFields::toUuid(WorkbookJsonFields::required(object, "id"), "id");
    filter.fieldID = WorkbookJsonFields::toUuid(WorkbookJsonFields::required(object, "fieldID"), "fieldID");
    const QString operation
        = WorkbookJsonFields::toString(WorkbookJsonFields::required(object, "operation"), "operation");
    const std::optional<ViewFilterOperation> parsed = viewFilterOperationFromRawValue(operation);
    if (!parsed)
        throw ModelDecodingError(QStringLiteral("operation: unknown value \"%1\"").arg(operation));
    filter.operation = *parsed;
    filter.value = WorkbookJsonFields::toString(WorkbookJsonFields::required(object, "value"), "value");
    return filter;
}

QJsonObject StoredSort::toJson() const
{
    return QJsonObject { { "id", WorkbookJsonFields::fromUuid(id) },
        { "fieldID", WorkbookJsonFields::fromUuid(fieldID) }, { "direction", rawValue(direction) } };
}

StoredSort StoredSort::fromJson(const QJsonValue& json)
{
    const QJsonObject object = requiredObject(json, "sort");
    StoredSort sort;
    sort.id = WorkbookJsonFields::toUuid(WorkbookJsonFields::required(object, "id"), "id");
    sort.fieldID = WorkbookJsonFields::toUuid(WorkbookJsonFields::required(object, "fieldID"), "fieldID");
    const QString direction
        = WorkbookJsonFields::toString(WorkbookJsonFields::required(object, "direction"), "direction");
    const std::optional<ViewSortDirection> parsed = viewSortDirectionFromRawValue(direction);
    if (!parsed)
        throw ModelDecodingError(QStringLiteral("direction: unknown value \"%1\"").arg(direction));
    sort.direction = *parsed;
    return sort;
}

QJsonObject StoredFieldWidth::toJson() const
{
    return QJsonObject { { "fieldID", WorkbookJsonFields::fromUuid(fieldID) }, { "width", width } };
}

StoredFieldWidth StoredFieldWidth::fromJson(const QJsonValue& json)
{
    const QJsonObject object = requiredObject(json, "field width");
    return StoredFieldWidth { WorkbookJsonFields::toUuid(WorkbookJsonFields::required(object, "fieldID"), "fieldID"),
        WorkbookJsonFields::toDouble(WorkbookJsonFields::required(object, "width"), "width") };
}

QJsonValue StoredViewRules::parseJSONText(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw ModelDecodingError(QStringLiteral("not JSON text: ") + error.errorString());
    if (document.isArray())
        return document.array();
    return document.object();
}

QList<StoredFilter> StoredViewRules::decodeFilters(const std::optional<QString>& json)
{
    return decodeArray<StoredFilter>(json, "filters");
}

QList<StoredSort> StoredViewRules::decodeSorts(const std::optional<QString>& json)
{
    return decodeArray<StoredSort>(json, "sorts");
}

QList<StoredFieldWidth> StoredViewRules::decodeFieldWidths(const std::optional<QString>& json)
{
    return decodeArray<StoredFieldWidth>(json, "field widths");
}

QList<QUuid> StoredViewRules::decodeFieldIDs(const std::optional<QString>& json)
{
    if (!json)
        return {};
    return WorkbookJsonFields::toUuidList(parseJSONText(*json), QStringLiteral("field ids"));
}

QString StoredViewRules::encodeFilters(const QList<StoredFilter>& filters) { return encodeArray(filters); }

QString StoredViewRules::encodeSorts(const QList<StoredSort>& sorts) { return encodeArray(sorts); }

QString StoredViewRules::encodeFieldWidths(const QList<StoredFieldWidth>& widths) { return encodeArray(widths); }

QString StoredViewRules::encodeFieldIDs(const QList<QUuid>& ids)
{
    return TypedCellColumns::encodeJSONText(WorkbookJsonFields::fromUuidList(ids));
}

} // namespace zavovoz
