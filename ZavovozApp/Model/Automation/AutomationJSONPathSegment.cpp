/*
 * Implements one step of a JSON path: a key, a position, the first item or the item count. The
 * factory functions set the kind together with the one payload it uses and leave the other payload
 * empty or 0. Equality and hashing can therefore cover all three fields without looking at the
 * kind. Reading JSON goes through the same factories, so a decoded segment equals one built in
 * code.
 */
#include "Model/Automation/AutomationJSONPathSegment.h"

#include "Model/Automation/AutomationJson.h"

#include <QHashFunctions>

namespace zavovoz {

// Does not check that the payload fits the kind; the factories below see to that.
AutomationJSONPathSegment::AutomationJSONPathSegment(Kind kind, QString key, qint64 index)
    : m_kind(kind)
    , m_key(std::move(key))
    , m_index(index)
{
}

namespace {

constexpr AutomationRawText<AutomationJSONPathSegment::Kind> kSegmentKindTexts[] = {
    { AutomationJSONPathSegment::Kind::key, u"key" },
    { AutomationJSONPathSegment::Kind::index, u"index" },
    { AutomationJSONPathSegment::Kind::firstItem, u"firstItem" },
    { AutomationJSONPathSegment::Kind::count, u"count" },
};

} // namespace

QString AutomationJSONPathSegment::rawValue(Kind kind) { return AutomationJson::rawText(kSegmentKindTexts, kind); }

std::optional<AutomationJSONPathSegment::Kind> AutomationJSONPathSegment::kindFromRawValue(QStringView raw)
{
    return AutomationJson::fromRawText(kSegmentKindTexts, raw);
}

// Keeps the name as given, even when it is empty.
AutomationJSONPathSegment AutomationJSONPathSegment::key(const QString& name) { return { Kind::key, name, 0 }; }

AutomationJSONPathSegment AutomationJSONPathSegment::index(qint64 position) { return { Kind::index, {}, position }; }

AutomationJSONPathSegment AutomationJSONPathSegment::firstItem() { return { Kind::firstItem, {}, 0 }; }

AutomationJSONPathSegment AutomationJSONPathSegment::count() { return { Kind::count, {}, 0 }; }

QString AutomationJSONPathSegment::displayTitle() const
{
    switch (m_kind) {
    case Kind::key:
        return m_key;
    // Positions count from 0 and titles from 1, so position 0 reads "Result 1". Negative positions
    // are accepted too: -1 reads "Result 0".
    case Kind::index:
        // Unsigned for the last position, whose successor does not fit a signed 64-bit value.
        return QStringLiteral("Result ")
            + (m_index >= 0 ? QString::number(static_cast<quint64>(m_index) + 1) : QString::number(m_index + 1));
    case Kind::firstItem:
        return QStringLiteral("First result");
    case Kind::count:
        // Leaves the switch for the shared return below, so the function returns a title on every
        // path.
        break;
    }
    return QStringLiteral("Number of results");
}

QJsonObject AutomationJSONPathSegment::toJson() const
{
    QJsonObject json { { QStringLiteral("kind"), rawValue(m_kind) } };
    // Only a key or a position has a payload; for the first item and the count "kind" is the whole
    // object.
    if (m_kind == Kind::key)
        json.insert(QStringLiteral("value"), m_key);
    else if (m_kind == Kind::index)
        json.insert(QStringLiteral("value"), m_index);
    return json;
}

AutomationJSONPathSegment AutomationJSONPathSegment::fromJson(const QJsonValue& json)
{
    const QJsonObject object = WorkbookJsonFields::toObject(json, QStringLiteral("segment"));
    // The kind is read first because it decides the type of "value": a string for a key, an
    // integer for a position. For the other two kinds "value" is not looked at.
    switch (AutomationJson::requiredEnum(object, "kind", kindFromRawValue)) {
    case Kind::key:
        return key(AutomationJson::requiredString(object, "value"));
    case Kind::index:
        return index(AutomationJson::requiredInteger(object, "value"));
    case Kind::firstItem:
        return firstItem();
    case Kind::count:
        break;
    }
    return count();
}

bool AutomationJSONPathSegment::operator==(const AutomationJSONPathSegment& other) const
{
    return m_kind == other.m_kind && m_key == other.m_key && m_index == other.m_index;
}

size_t qHash(const AutomationJSONPathSegment& segment, size_t seed)
{
    // Combines the same three fields that equality compares, so equal segments hash alike for the
    // same seed. A field added to one must be considered in the other.
    return qHashMulti(seed, static_cast<int>(segment.kind()), segment.keyName(), segment.indexPosition());
}

} // namespace zavovoz
