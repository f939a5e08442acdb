#pragma once
// One automation of a project as the workbook holds it. The workbook reads and writes its
// identifier, creation time and position; every other member of its JSON object is kept as
// stored and written back unchanged. A value; copy freely, any thread.

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QUuid>

namespace zavovoz {

class Automation {
public:
    // A fresh identifier, created now, order 0, no other members.
    Automation();
    Automation(const QUuid& id, const QDateTime& createdAt, qint64 order);

    const QUuid& id() const { return m_id; }
    void setId(const QUuid& id) { m_id = id; }
    const QDateTime& createdAt() const { return m_createdAt; }
    void setCreatedAt(const QDateTime& createdAt) { m_createdAt = createdAt; }
    // 0-based position in the project's list.
    qint64 order() const { return m_order; }
    void setOrder(qint64 order) { m_order = order; }

    // The canonical copy. Its steps stay as stored, so the copy equals this automation.
    Automation normalized() const;

    // True when this automation sorts before the other in a project's list: by order, then
    // creation time, then the upper-case text of the identifier.
    bool precedes(const Automation& other) const;

    bool operator==(const Automation& other) const;

    // The stored object with "id", "createdAt" and "order" set from this value.
    QJsonObject toJson() const;
    // "id" missing or null gives a fresh identifier, "createdAt" now, "order" 0; a present
    // value of the wrong type fails. Other members are kept unread.
    static Automation fromJson(const QJsonValue& json);

private:
    QUuid m_id;
    QDateTime m_createdAt;
    qint64 m_order = 0;
    QJsonObject m_otherMembers; // the stored object without the three members above
};

} // namespace zavovoz
