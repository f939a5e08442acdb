#include "Model/Automation/AutomationJSONPathSegment.h"

#include "Model/WorkbookJsonFields.h"

#include <QHashFunctions>

namespace zavovoz {

AutomationJSONPathSegment::AutomationJSONPathSegment(Kind kind, QString key, qint64 index)
    : m_kind(kind)
    , m_key(std::move(key))
    , m_index(index)
{
}

QString AutomationJSONPathSegment::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::key:
        return QStringLiteral("key");
    case Kind::index:
        return QStringLiteral("index");
    case Kind::firstItem:
        return QStringLiteral("firstItem");
    case Kind::count:
        break;
    }
    return QStringLiteral("count");
}

std::optional<AutomationJSONPathSegment::Kind> AutomationJSONPathSegment::kindFromRawValue(QStringView raw)
{
    for (const Kind kind : { Kind::key, Kind::index, Kind::firstItem, Kind::count }) {
        if (raw == rawValue(kind))
            return kind;
    }
    return std::nullopt;
}

AutomationJSONPathSegment AutomationJSONPathSegment::key(const QString& name) { return { Kind::key, name, 0 }; }

AutomationJSONPathSegment AutomationJSONPathSegment::index(qint64 position) { return { Kind::index, {}, position }; }

AutomationJSONPathSegment AutomationJSONPathSegment::firstItem() { return { Kind::firstItem, {}, 0 }; }

AutomationJSONPathSegment AutomationJSONPathSegment::count() { return { Kind::count, {}, 0 }; }

QString AutomationJSONPathSegment::displayTitle() const
{
    switch (m_kind) {
    case Kind::key:
        return m_key;
    case Kind::index:
        // Unsigned for the last position, whose successor does not fit a signed 64-bit value.
        return QStringLiteral("Result ")
            + (m_index >= 0 ? QString::number(static_cast<quint64>(m_index) + 1) : QString::number(m_index + 1));
    case Kind::firstItem:
        return QStringLiteral("First result");
    case Kind::count:
        break;
    }
    return QStringLiteral("Number of results");
}

QJsonObject AutomationJSONPathSegment::toJson() const
{
    QJsonObject json { { QStringLiteral("kind"), rawValue(m_kind) } };
    if (m_kind == Kind::key)
        json.insert(QStringLiteral("value"), m_key);
    else if (m_kind == Kind::index)
        json.insert(QStringLiteral("value"), m_index);
    return json;
}

AutomationJSONPathSegment AutomationJSONPathSegment::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("segment"));
    const QString raw = F::toString(F::required(object, "kind"), QStringLiteral("kind"));
    const auto kind = kindFromRawValue(raw);
    if (!kind)
        F::fail(QStringLiteral("kind: unknown value \"%1\"").arg(raw));
    switch (*kind) {
    case Kind::key:
        return key(F::toString(F::required(object, "value"), QStringLiteral("value")));
    case Kind::index:
        return index(F::toInteger(F::required(object, "value"), QStringLiteral("value")));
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
    return qHashMulti(seed, static_cast<int>(segment.kind()), segment.keyName(), segment.indexPosition());
}

} // namespace zavovoz
