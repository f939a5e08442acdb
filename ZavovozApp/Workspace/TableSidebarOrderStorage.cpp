#include "Workspace/TableSidebarOrderStorage.h"

#include "Model/SpreadsheetSheet.h"
#include "Support/UuidText.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSettings>

namespace zavovoz {

namespace {

const QString ordersMember = QStringLiteral("ordersByScope");

} // namespace

QList<QUuid> TableSidebarOrderStorage::mergedOrder(const QList<QUuid>& stored, const QList<QUuid>& current)
{
    const QSet<QUuid> present(current.cbegin(), current.cend());
    QSet<QUuid> kept;
    QList<QUuid> result;
    result.reserve(current.size());
    for (const QUuid& id : stored) {
        if (present.contains(id) && !kept.contains(id)) {
            kept.insert(id);
            result.append(id);
        }
    }
    for (const QUuid& id : current) {
        if (!kept.contains(id)) {
            kept.insert(id);
            result.append(id);
        }
    }
    return result;
}

QList<SpreadsheetSheet> TableSidebarOrderStorage::orderedTables(
    const QList<SpreadsheetSheet>& tables, const QList<QUuid>& order)
{
    QList<QUuid> current;
    QHash<QUuid, qsizetype> positions;
    current.reserve(tables.size());
    for (qsizetype index = 0; index < tables.size(); ++index) {
        current.append(tables.at(index).id());
        positions.insert(tables.at(index).id(), index);
    }
    QList<SpreadsheetSheet> result;
    result.reserve(tables.size());
    for (const QUuid& id : mergedOrder(order, current))
        result.append(tables.at(positions.value(id)));
    return result;
}

QHash<QString, QStringList> TableSidebarOrderStorage::loadOrders(const QSettings& settings)
{
    const QVariant value = settings.value(QLatin1String(settingsKey));
    if (value.typeId() != QMetaType::QByteArray)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(value.toByteArray());
    if (!document.isObject())
        return {};
    const QJsonValue orders = document.object().value(ordersMember);
    if (!orders.isObject())
        return {};
    QHash<QString, QStringList> result;
    const QJsonObject object = orders.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // One member of another shape makes the whole value unreadable, as a strict decoder would.
        if (!it.value().isArray())
            return {};
        QStringList ids;
        for (const QJsonValue& entry : it.value().toArray()) {
            if (!entry.isString())
                return {};
            ids.append(entry.toString());
        }
        result.insert(it.key(), ids);
    }
    return result;
}

QList<QUuid> TableSidebarOrderStorage::orderedTableIDs(
    const QString& scope, const QList<QUuid>& currentIDs, const QSettings& settings)
{
    QList<QUuid> stored;
    for (const QString& text : loadOrders(settings).value(scope)) {
        if (const std::optional<QUuid> id = UuidText::parse(text))
            stored.append(*id);
    }
    return mergedOrder(stored, currentIDs);
}

void TableSidebarOrderStorage::saveOrder(const QList<QUuid>& order, const QString& scope, QSettings& settings)
{
    QHash<QString, QStringList> orders = loadOrders(settings);
    QStringList ids;
    for (const QUuid& id : mergedOrder(order, order))
        ids.append(UuidText::format(id));
    orders.insert(scope, ids);

    QJsonObject byScope;
    for (auto it = orders.constBegin(); it != orders.constEnd(); ++it)
        byScope.insert(it.key(), QJsonArray::fromStringList(it.value()));
    settings.setValue(QLatin1String(settingsKey),
        QJsonDocument(QJsonObject { { ordersMember, byScope } }).toJson(QJsonDocument::Compact));
}

std::optional<QString> TableSidebarOrderStorage::scopeKey(const std::optional<QUuid>& projectID,
    const std::optional<QUuid>& cloudProjectID, const std::optional<QUrl>& fileURL)
{
    if (projectID)
        return QStringLiteral("project:") + UuidText::format(*projectID);
    if (cloudProjectID)
        return QStringLiteral("zavovoz-cloud-project:") + UuidText::format(*cloudProjectID);
    if (fileURL) {
        const QString path = fileURL->isLocalFile() ? fileURL->toLocalFile() : fileURL->path();
        return QStringLiteral("file:") + QDir::cleanPath(path);
    }
    return std::nullopt;
}

} // namespace zavovoz
