/*
 * Turns a record link into a JSON object and back. Both directions spell out the same three keys,
 * so a key renamed in one must be renamed in the other.
 */
#include "Model/WorkbookRecordLink.h"

#include "Model/WorkbookJsonFields.h"

namespace zavovoz {

QJsonObject WorkbookRecordLink::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("sourceRecordID"), WorkbookJsonFields::fromUuid(sourceRecordID));
    json.insert(QStringLiteral("sourceFieldID"), WorkbookJsonFields::fromUuid(sourceFieldID));
    json.insert(QStringLiteral("targetRecordIDs"), WorkbookJsonFields::fromUuidList(targetRecordIDs));
    return json;
}

WorkbookRecordLink WorkbookRecordLink::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("record link"));
    // Filled as a local and returned only at the end, so a helper that throws leaves the caller no
    // half-read link.
    WorkbookRecordLink link;
    link.sourceRecordID = F::toUuid(F::required(object, "sourceRecordID"), QStringLiteral("sourceRecordID"));
    link.sourceFieldID = F::toUuid(F::required(object, "sourceFieldID"), QStringLiteral("sourceFieldID"));
    link.targetRecordIDs = F::toUuidList(F::required(object, "targetRecordIDs"), QStringLiteral("targetRecordIDs"));
    return link;
}

} // namespace zavovoz
