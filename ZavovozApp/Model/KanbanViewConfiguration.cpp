/*
 * Converts a board view's settings to and from a JSON object, leaving out the grouping key when no
 * field is chosen. The hidden options are a set in memory but a list in JSON, so each direction
 * converts between the two.
 */
#include "Model/KanbanViewConfiguration.h"

#include "Model/WorkbookJsonFields.h"

#include <algorithm>

namespace zavovoz {

QJsonObject KanbanViewConfiguration::toJson() const
{
    QJsonObject json;
    if (groupFieldID)
        json.insert(QStringLiteral("groupFieldID"), WorkbookJsonFields::fromUuid(*groupFieldID));
    // Written unsorted, unlike the hidden options below, because this order is the order on the
    // cards.
    json.insert(QStringLiteral("visibleFieldIDs"), WorkbookJsonFields::fromUuidList(visibleFieldIDs));
    // Sorted so that equal sets always give the same text.
    QList<QUuid> hidden(hiddenOptionIDs.cbegin(), hiddenOptionIDs.cend());
    // QSet iterates in hash order, which can differ between equal sets.
    std::sort(hidden.begin(), hidden.end());
    json.insert(QStringLiteral("hiddenOptionIDs"), WorkbookJsonFields::fromUuidList(hidden));
    return json;
}

KanbanViewConfiguration KanbanViewConfiguration::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("kanban"));
    KanbanViewConfiguration configuration;
    configuration.groupFieldID = F::optionalUuid(object, "groupFieldID");
    configuration.visibleFieldIDs = F::optionalUuidList(object, "visibleFieldIDs").value_or(QList<QUuid>());
    const QList<QUuid> hidden = F::optionalUuidList(object, "hiddenOptionIDs").value_or(QList<QUuid>());
    // Repeated ids in the stored list collapse into one here.
    configuration.hiddenOptionIDs = QSet<QUuid>(hidden.cbegin(), hidden.cend());
    return configuration;
}

} // namespace zavovoz
