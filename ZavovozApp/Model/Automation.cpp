/*
 * Reads, writes and orders an automation while understanding only its identifier, creation time
 * and order. The rest of the stored object travels through untouched: fromJson sets it aside,
 * equality compares it, and toJson lays the three known members over it.
 */
#include "Model/Automation.h"

#include "Model/WorkbookJsonFields.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

namespace zavovoz {

Automation::Automation()
    : Automation(UuidText::createOrdered(), TimeStamps::now(), 0)
{
}

Automation::Automation(const QUuid& id, const QDateTime& createdAt, qint64 order)
    : m_id(id)
    , m_createdAt(createdAt)
    , m_order(order)
{
}

Automation Automation::normalized() const { return *this; }

bool Automation::precedes(const Automation& other) const
{
    if (m_order != other.m_order)
        return m_order < other.m_order;
    // Reached only on equal orders. Times are compared in whole milliseconds, and a tie there
    // falls to the identifier text, so entries with different identifiers still get a fixed
    // sequence.
    const qint64 mine = m_createdAt.toMSecsSinceEpoch();
    const qint64 theirs = other.m_createdAt.toMSecsSinceEpoch();
    if (mine != theirs)
        return mine < theirs;
    return UuidText::format(m_id) < UuidText::format(other.m_id);
}

bool Automation::operator==(const Automation& other) const
{
    return m_id == other.m_id && m_createdAt == other.m_createdAt && m_order == other.m_order
        && m_otherMembers == other.m_otherMembers;
}

QJsonObject Automation::toJson() const
{
    QJsonObject json = m_otherMembers;
    json.insert(QStringLiteral("id"), WorkbookJsonFields::fromUuid(m_id));
    json.insert(QStringLiteral("createdAt"), WorkbookJsonFields::fromDate(m_createdAt));
    json.insert(QStringLiteral("order"), m_order);
    return json;
}

Automation Automation::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    QJsonObject object = F::toObject(json, QStringLiteral("automation"));
    const auto id = F::optionalUuid(object, "id");
    const auto createdAt = F::optionalDate(object, "createdAt");
    const auto order = F::optionalInteger(object, "order");
    Automation automation(
        id ? *id : UuidText::createOrdered(), createdAt ? *createdAt : TimeStamps::now(), order.value_or(0));
    // The three known members are taken out so that the remainder holds no second copy of them.
    // Otherwise a later setOrder would leave the old number behind, and two automations with equal
    // fields could compare unequal.
    object.remove(QStringLiteral("id"));
    object.remove(QStringLiteral("createdAt"));
    object.remove(QStringLiteral("order"));
    automation.m_otherMembers = object;
    return automation;
}

} // namespace zavovoz
