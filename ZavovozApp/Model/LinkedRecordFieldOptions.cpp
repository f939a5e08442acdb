/*
 * Saves and loads the options of a linked-record field. Writing goes through a helper that skips
 * unset identifiers, while the multiplicity flag is written in every case because reading demands
 * it.
 */
#include "Model/LinkedRecordFieldOptions.h"

#include "Model/WorkbookJsonFields.h"

namespace zavovoz {

namespace {

void putUuid(QJsonObject& object, const QString& key, const std::optional<QUuid>& id)
{
    if (id)
        object.insert(key, WorkbookJsonFields::fromUuid(*id));
}

} // namespace

LinkedRecordFieldOptions::LinkedRecordFieldOptions(std::optional<QUuid> targetTableID,
    std::optional<QUuid> inverseFieldID, bool allowsMultiple, std::optional<QUuid> displayFieldID)
    : targetTableID(targetTableID)
    , inverseFieldID(inverseFieldID)
    , allowsMultiple(allowsMultiple)
    , displayFieldID(displayFieldID)
{
}

QJsonObject LinkedRecordFieldOptions::toJson() const
{
    // With no identifier set, the result holds just this one key, which is still enough for
    // fromJson.
    QJsonObject object { { QStringLiteral("allowsMultiple"), allowsMultiple } };
    putUuid(object, QStringLiteral("targetTableID"), targetTableID);
    putUuid(object, QStringLiteral("inverseFieldID"), inverseFieldID);
    putUuid(object, QStringLiteral("displayFieldID"), displayFieldID);
    return object;
}

LinkedRecordFieldOptions LinkedRecordFieldOptions::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("linkedRecord"));
    // The first two arguments have the same type, so swapping them would compile and exchange
    // table and inverse field. C++ leaves the evaluation order of arguments open, so with several
    // bad keys it is not fixed which one the error names.
    return LinkedRecordFieldOptions(F::optionalUuid(object, "targetTableID"), F::optionalUuid(object, "inverseFieldID"),
        F::toBool(F::required(object, "allowsMultiple"), QStringLiteral("allowsMultiple")),
        F::optionalUuid(object, "displayFieldID"));
}

} // namespace zavovoz
