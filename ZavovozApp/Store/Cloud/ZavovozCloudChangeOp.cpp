/*
 * Turns change operations into JSON and back, builds the errors of reading and replaying them, and
 * measures tables and encoded lists. Writing goes from toJson through payloadToJson, which visits
 * the payload variant. Reading goes from fromJson through readPayload, which picks the payload
 * record by the "op" text. The small read helpers carry a place along, so a failure names the
 * member that caused it. The operation kind is stored nowhere: it is the index of the payload's
 * variant alternative, so the order of the alternatives, of OpKind and of kindTexts has to agree.
 */
#include "Store/Cloud/ZavovozCloudChangeOp.h"

#include "Cloud/CloudJson.h"
#include "Model/ModelDecodingError.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Support/UuidText.h"

#include <QJsonDocument>
#include <cmath>
#include <type_traits>

namespace zavovoz {

namespace {

using cloud::CloudDecodingError;
namespace json = cloud::json;

// Indexed by OpKind, which kind() takes from the variant index. A ZavovozCloudFieldUpsert is
// alternative 3, so it is written as "upsertField"; moving an entry here, in OpKind or in Payload
// without the other two would label payloads with the wrong kind. The texts are part of the stored
// form.
constexpr const char* kindTexts[] = { "setCells", "clearCells", "appendRecords", "upsertField", "upsertView" };

// Whether a missing or null member fails the decoding.
enum class Presence { optional, required };

// Takes one member out of an object. With Presence::required, a missing member and an explicit
// null fail alike, at the member's own place; with Presence::optional either one is handed back
// for the caller to judge.
QJsonValue member(const QJsonObject& object, const char* key, const QString& place, Presence presence)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (presence == Presence::required && (value.isUndefined() || value.isNull()))
        json::fail(json::joined(place, key), QStringLiteral("required value is missing"));
    return value;
}

// A missing member and an explicit null mean the same to the optional members read below.
bool isAbsent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

// Presence is checked before the value is read, so a missing identifier is reported as missing and
// not as malformed.
QUuid readUuid(const QJsonObject& object, const char* key, const QString& place)
{
    QUuid id;
    json::read(member(object, key, place, Presence::required), id, json::joined(place, key));
    return id;
}

qint64 readInteger(const QJsonObject& object, const char* key, const QString& place)
{
    qint64 number = 0;
    json::read(member(object, key, place, Presence::required), number, json::joined(place, key));
    return number;
}

// Checks the type first because QJsonValue::toObject gives an empty object for any other type,
// which would surface later as a misleading missing member.
QJsonObject readObject(const QJsonValue& value, const QString& place)
{
    if (!value.isObject())
        json::fail(place, QStringLiteral("expected an object"));
    return value.toObject();
}

// The model's own JSON forms, their failures named at the place of the value.
template <class T> T readModel(const QJsonValue& value, const QString& place)
{
    // Model types throw ModelDecodingError, which knows nothing of where the value stood. It is
    // turned into a cloud decoding failure at the given place; other exceptions pass through
    // unchanged.
    try {
        return T::fromJson(value);
    } catch (const ModelDecodingError& error) {
        json::fail(place, error.description());
    }
}

// With Presence::optional an absent value would still go on to Cell::fromJson, so the caller tests
// for absence first, as the headerCell case does.
Cell readCell(const QJsonObject& object, const char* key, const QString& place, Presence presence)
{
    return readModel<Cell>(member(object, key, place, presence), json::joined(place, key));
}

// Only the array itself is checked; its elements are left to the caller, which knows their places.
QJsonArray readArray(const QJsonObject& object, const char* key, const QString& place)
{
    const QJsonValue value = member(object, key, place, Presence::required);
    if (!value.isArray())
        json::fail(json::joined(place, key), QStringLiteral("expected an array"));
    return value.toArray();
}

// Builds the record that belongs to the kind. The path of the payload comes in as at and is
// extended for each nested value. Members the code does not ask for are ignored, and the first
// failing read ends the whole payload, so no half-filled record is returned.
ZavovozCloudChangeOp::Payload readPayload(ZavovozCloudChangeOp::OpKind kind, const QJsonObject& p, const QString& at)
{
    using Kind = ZavovozCloudChangeOp::OpKind;
    switch (kind) {
    case Kind::setCells: {
        ZavovozCloudCellBatchWrite write { readUuid(p, "tableID", at), {} };
        const QString cellsAt = json::joined(at, "cells");
        const QJsonArray cells = readArray(p, "cells", at);
        // The index becomes part of the place, so a bad entry in a long batch can be found. An
        // empty array gives a batch without cells.
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const QString here = json::indexed(cellsAt, i);
            const QJsonObject c = readObject(cells.at(i), here);
            // A braced list is evaluated left to right, so when several members of an entry are
            // bad, recordID is reported before fieldID and fieldID before the cell.
            write.cells.append({ readUuid(c, "recordID", here), readUuid(c, "fieldID", here),
                readCell(c, "cell", here, Presence::required) });
        }
        return write;
    }
    case Kind::clearCells: {
        ZavovozCloudCellBatchClear clear { readUuid(p, "tableID", at), {} };
        const QString cellsAt = json::joined(at, "cells");
        const QJsonArray cells = readArray(p, "cells", at);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const QString here = json::indexed(cellsAt, i);
            const QJsonObject c = readObject(cells.at(i), here);
            clear.cells.append({ readUuid(c, "recordID", here), readUuid(c, "fieldID", here) });
        }
        return clear;
    }
    case Kind::appendRecords: {
        ZavovozCloudRecordAppend append;
        append.tableID = readUuid(p, "tableID", at);
        append.baseRecordCount = readInteger(p, "baseRecordCount", at);
        json::read(member(p, "recordIDs", at, Presence::required), append.recordIDs, json::joined(at, "recordIDs"));
        append.rowCountHint = readInteger(p, "rowCountHint", at);
        return append;
    }
    case Kind::upsertField: {
        ZavovozCloudFieldUpsert upsert;
        upsert.tableID = readUuid(p, "tableID", at);
        upsert.fieldID = readUuid(p, "fieldID", at);
        // Absent leaves columnType empty, which on an upsert means removal. A value that is not a
        // string is an error, while the choice of type for any string is left to the lenient
        // lookup.
        if (const QJsonValue type = p.value(QLatin1String("columnType")); !isAbsent(type)) {
            if (!type.isString())
                json::fail(json::joined(at, "columnType"), QStringLiteral("expected a string"));
            upsert.columnType = sheetColumnTypeFromLenientRawValue(type.toString());
        }
        // Goes to json::read without a presence check, as the target is itself optional.
        json::read(p.value(QLatin1String("width")), upsert.width, json::joined(at, "width"));
        if (const QJsonValue options = p.value(QLatin1String("options")); !isAbsent(options))
            upsert.options = readModel<FieldOptions>(options, json::joined(at, "options"));
        if (!isAbsent(p.value(QLatin1String("headerCell"))))
            upsert.headerCell = readCell(p, "headerCell", at, Presence::optional);
        return upsert;
    }
    case Kind::upsertView: {
        ZavovozCloudViewUpsert upsert;
        upsert.tableID = readUuid(p, "tableID", at);
        // The view is required, unlike activeViewID below: an upsert of a view without the view
        // carries nothing to apply.
        upsert.view = readModel<SheetView>(member(p, "view", at, Presence::required), json::joined(at, "view"));
        json::read(p.value(QLatin1String("activeViewID")), upsert.activeViewID, json::joined(at, "activeViewID"));
        return upsert;
    }
    }
    // Each kind returns from its own case, so this is reached only by a value outside OpKind.
    // Unknown texts are already refused in fromJson.
    json::fail(at, QStringLiteral("unknown operation"));
}

// The lambda is instantiated once per payload type. The mirror of readPayload: a member written
// here under one name has to be read there under the same name.
QJsonObject payloadToJson(const ZavovozCloudChangeOp::Payload& payload)
{
    return std::visit(
        [](const auto& p) {
            using P = std::decay_t<decltype(p)>;
            QJsonObject object;
            object.insert(QStringLiteral("tableID"), UuidText::format(p.tableID));
            // The choice has to be made at compile time, because each branch uses members that the
            // other payload types do not have.
            if constexpr (std::is_same_v<P, ZavovozCloudCellBatchWrite>) {
                QJsonArray cells;
                for (const ZavovozCloudCellWrite& write : p.cells)
                    cells.append(QJsonObject { { QStringLiteral("recordID"), UuidText::format(write.recordID) },
                        { QStringLiteral("fieldID"), UuidText::format(write.fieldID) },
                        { QStringLiteral("cell"), write.cell.toJson() } });
                object.insert(QStringLiteral("cells"), cells);
            } else if constexpr (std::is_same_v<P, ZavovozCloudCellBatchClear>) {
                QJsonArray cells;
                for (const ZavovozCloudCellRef& ref : p.cells)
                    cells.append(QJsonObject { { QStringLiteral("recordID"), UuidText::format(ref.recordID) },
                        { QStringLiteral("fieldID"), UuidText::format(ref.fieldID) } });
                object.insert(QStringLiteral("cells"), cells);
            } else if constexpr (std::is_same_v<P, ZavovozCloudRecordAppend>) {
                object.insert(QStringLiteral("baseRecordCount"), p.baseRecordCount);
                QJsonArray ids;
                for (const QUuid& id : p.recordIDs)
                    ids.append(UuidText::format(id));
                object.insert(QStringLiteral("recordIDs"), ids);
                object.insert(QStringLiteral("rowCountHint"), p.rowCountHint);
            } else if constexpr (std::is_same_v<P, ZavovozCloudFieldUpsert>) {
                object.insert(QStringLiteral("fieldID"), UuidText::format(p.fieldID));
                // An empty optional is left out, not written as null, and reads back as empty.
                if (p.columnType)
                    object.insert(QStringLiteral("columnType"), rawValue(*p.columnType));
                if (p.width)
                    object.insert(QStringLiteral("width"), *p.width);
                if (p.options)
                    object.insert(QStringLiteral("options"), p.options->toJson());
                if (p.headerCell)
                    object.insert(QStringLiteral("headerCell"), p.headerCell->toJson());
            } else {
                // The last branch takes whatever type is left, now ZavovozCloudViewUpsert. A
                // further payload type needs its own branch above, or it has to compile against
                // view and activeViewID here.
                object.insert(QStringLiteral("view"), p.view.toJson());
                if (p.activeViewID)
                    object.insert(QStringLiteral("activeViewID"), UuidText::format(*p.activeViewID));
            }
            return object;
        },
        payload);
}

// Qt's JSON writer puts null for an infinite or NaN number instead of failing, so the width has to
// be checked beforehand. Operations of other kinds, and upserts without a width, pass.
bool hasJsonForm(const ZavovozCloudChangeOp& op)
{
    const auto* upsert = std::get_if<ZavovozCloudFieldUpsert>(&op.payload());
    return !upsert || !upsert->width || std::isfinite(*upsert->width);
}

} // namespace

// Each payload type has a tableID, so no case split is needed. The reference points into this
// operation and lives no longer than its payload.
const QUuid& ZavovozCloudChangeOp::tableID() const
{
    return std::visit([](const auto& p) -> const QUuid& { return p.tableID; }, m_payload);
}

QString ZavovozCloudChangeOp::kindText(OpKind kind) { return QString::fromLatin1(kindTexts[static_cast<int>(kind)]); }

// The match is exact and case-sensitive. The bound 5 is the length of kindTexts and has to grow
// with it.
std::optional<ZavovozCloudChangeOp::OpKind> ZavovozCloudChangeOp::kindFromText(const QString& text)
{
    for (int index = 0; index < 5; ++index) {
        if (text == QLatin1String(kindTexts[index]))
            return static_cast<OpKind>(index);
    }
    return std::nullopt;
}

QJsonObject ZavovozCloudChangeOp::toJson() const
{
    return QJsonObject { { QStringLiteral("op"), kindText(kind()) },
        { QStringLiteral("payload"), payloadToJson(m_payload) } };
}

// An "op" that is missing or not a string is a decoding failure, but a string that names no kind
// is a replay error carrying that text. So "mergeCells" gives unsupportedOp with "mergeCells",
// even if its payload is missing too.
ZavovozCloudChangeOp ZavovozCloudChangeOp::fromJson(const QJsonValue& json)
{
    const QJsonObject object = readObject(json, QString());
    const QJsonValue op = object.value(QLatin1String("op"));
    if (!op.isString())
        json::fail(QStringLiteral("op"), QStringLiteral("expected a string"));
    const auto kind = kindFromText(op.toString());
    if (!kind)
        throw ZavovozCloudChangeReplayError::unsupportedOp(op.toString());
    const QJsonObject payload
        = readObject(member(object, "payload", QString(), Presence::required), QStringLiteral("payload"));
    return ZavovozCloudChangeOp(readPayload(*kind, payload, QStringLiteral("payload")));
}

QJsonArray changeOpsToJson(const ZavovozCloudChangeOps& ops)
{
    QJsonArray array;
    for (const ZavovozCloudChangeOp& op : ops)
        array.append(op.toJson());
    return array;
}

QList<QJsonObject> changeOpsToJsonObjects(const ZavovozCloudChangeOps& ops)
{
    QList<QJsonObject> objects;
    objects.reserve(ops.size());
    for (const ZavovozCloudChangeOp& op : ops)
        objects.append(op.toJson());
    return objects;
}

// An exception from any element leaves the function and drops the operations read so far. The
// order of the list is kept.
ZavovozCloudChangeOps changeOpsFromJson(const QList<QJsonObject>& objects)
{
    ZavovozCloudChangeOps ops;
    ops.reserve(objects.size());
    for (const QJsonObject& object : objects)
        ops.append(ZavovozCloudChangeOp::fromJson(object));
    return ops;
}

// The message is built while the base class is initialized, before opText is moved into m_opText,
// so the lambda still sees the full text. With unsupportedOp and "mergeCells" it reads:
// unsupportedOp "mergeCells".
ZavovozCloudChangeReplayError::ZavovozCloudChangeReplayError(Kind kind, QString opText, QUuid identifier)
    : ZavovozError([&] {
        // Same order as Kind, which indexes it.
        static const char* const names[] = { "unsupportedOp", "tableNotFound", "fieldNotFound", "recordNotFound",
            "incompatibleBatch", "nonContiguousBatches", "recordCountMismatch", "duplicateRecordIDs" };
        QString text = QString::fromLatin1(names[static_cast<int>(kind)]);
        if (!opText.isEmpty())
            text += QStringLiteral(" \"") + opText + QLatin1Char('"');
        if (!identifier.isNull())
            text += QLatin1Char(' ') + UuidText::format(identifier);
        return text;
    }())
    , m_kind(kind)
    , m_opText(std::move(opText))
    , m_identifier(identifier)
{
}

ZavovozCloudChangeReplayError ZavovozCloudChangeReplayError::unsupportedOp(const QString& opText)
{
    return { Kind::unsupportedOp, opText, {} };
}
ZavovozCloudChangeReplayError ZavovozCloudChangeReplayError::tableNotFound(const QUuid& id)
{
    return { Kind::tableNotFound, {}, id };
}
ZavovozCloudChangeReplayError ZavovozCloudChangeReplayError::fieldNotFound(const QUuid& id)
{
    return { Kind::fieldNotFound, {}, id };
}
ZavovozCloudChangeReplayError ZavovozCloudChangeReplayError::recordNotFound(const QUuid& id)
{
    return { Kind::recordNotFound, {}, id };
}
ZavovozCloudChangeReplayError ZavovozCloudChangeReplayError::incompatibleBatch()
{
    // Neither text nor identifier is given, so the message is the bare name of the kind.
    return { Kind::incompatibleBatch, {}, {} };
}
ZavovozCloudChangeReplayError ZavovozCloudChangeReplayError::nonContiguousBatches()
{
    return { Kind::nonContiguousBatches, {}, {} };
}
ZavovozCloudChangeReplayError ZavovozCloudChangeReplayError::recordCountMismatch()
{
    return { Kind::recordCountMismatch, {}, {} };
}
ZavovozCloudChangeReplayError ZavovozCloudChangeReplayError::duplicateRecordIDs()
{
    return { Kind::duplicateRecordIDs, {}, {} };
}

// The counts are the lengths of the table's record and field identifier lists. A workbook without
// tables gives an empty hash.
ZavovozCloudTableShapes tableShapes(const Workbook& workbook)
{
    ZavovozCloudTableShapes shapes;
    for (const SpreadsheetSheet& table : workbook.sheets())
        shapes.insert(table.id(), { table.recordIDs().size(), table.fieldIDs().size(), table.usesHeaderRow() });
    return shapes;
}

std::optional<qint64> encodedByteCount(const ZavovozCloudChangeOps& ops)
{
    // The whole list is checked before anything is encoded; one operation without a JSON form
    // leaves the list without a size.
    for (const ZavovozCloudChangeOp& op : ops) {
        if (!hasJsonForm(op))
            return std::nullopt;
    }
    // Counts UTF-8 bytes, not characters, brackets and commas included: an empty list is "[]" and
    // counts 2.
    return QJsonDocument(changeOpsToJson(ops)).toJson(QJsonDocument::Compact).size();
}

} // namespace zavovoz
