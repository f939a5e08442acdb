/*
 * Carries a field's option groups to and from JSON, one key per group. toJson() and fromJson()
 * rely on the two helpers to treat an unset group as an absent key, so the key strings in both
 * must stay identical. The groups are handled independently, and none is checked against the
 * field's type here.
 */
#include "Model/FieldOptions.h"

#include "Model/WorkbookJsonFields.h"

namespace zavovoz {

namespace {

// A decoding error from the group's own fromJson passes straight through; only an absent value
// gives none.
template <typename Member> std::optional<Member> member(const QJsonObject& object, const char* key)
{
    if (!WorkbookJsonFields::isPresent(object, key))
        return std::nullopt;
    return Member::fromJson(object.value(QLatin1String(key)));
}

template <typename Member> void put(QJsonObject& object, const QString& key, const std::optional<Member>& value)
{
    if (value)
        object.insert(key, value->toJson());
}

} // namespace

FieldOptions::FieldOptions(std::optional<LinkedRecordFieldOptions> linkedRecord,
    std::optional<LookupFieldOptions> lookup, std::optional<ButtonFieldOptions> button,
    std::optional<SelectFieldOptions> select, std::optional<FileFieldOptions> file)
    : linkedRecord(std::move(linkedRecord))
    , lookup(std::move(lookup))
    , button(std::move(button))
    , select(std::move(select))
    , file(std::move(file))
{
}

// Asks whether groups are set, not what they hold: file options without any limit still count, and
// are written as "file": {}.
bool FieldOptions::isEmpty() const { return !linkedRecord && !lookup && !button && !select && !file; }

bool FieldOptions::refersToField(const QUuid& fieldID) const
{
    // Each group is tested for being set before its ids are read. A group that gains a field id
    // needs a clause here.
    return (linkedRecord && linkedRecord->displayFieldID == fieldID)
        || (lookup && (lookup->linkedFieldID == fieldID || lookup->targetFieldID == fieldID));
}

QJsonObject FieldOptions::toJson() const
{
    QJsonObject object;
    put(object, QStringLiteral("linkedRecord"), linkedRecord);
    put(object, QStringLiteral("lookup"), lookup);
    put(object, QStringLiteral("button"), button);
    put(object, QStringLiteral("select"), select);
    put(object, QStringLiteral("file"), file);
    return object;
}

FieldOptions FieldOptions::fromJson(const QJsonValue& json)
{
    const QJsonObject object = WorkbookJsonFields::toObject(json, QStringLiteral("FieldOptions"));
    return FieldOptions(member<LinkedRecordFieldOptions>(object, "linkedRecord"),
        member<LookupFieldOptions>(object, "lookup"), member<ButtonFieldOptions>(object, "button"),
        member<SelectFieldOptions>(object, "select"), member<FileFieldOptions>(object, "file"));
}

} // namespace zavovoz
