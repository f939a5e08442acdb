#pragma once
// The user's own order of a project's tables in the sidebar, kept outside the project in one
// settings entry (JSON: {"ordersByScope": {scope: [table id, …]}}) so that it survives closing
// the project and relaunching. Stateless; main thread (QSettings of the application).

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <optional>

class QSettings;

namespace zavovoz {

class SpreadsheetSheet;

class TableSidebarOrderStorage {
public:
    static constexpr const char* settingsKey = "Zavovoz.tableSidebarOrder.v1";

    // Every current identifier exactly once: the stored ones first, in stored order (repeats and
    // vanished tables dropped), then the rest in project order.
    static QList<QUuid> mergedOrder(const QList<QUuid>& stored, const QList<QUuid>& current);
    static QList<SpreadsheetSheet> orderedTables(const QList<SpreadsheetSheet>& tables, const QList<QUuid>& order);

    // An absent or unreadable entry reads as no orders at all.
    static QHash<QString, QStringList> loadOrders(const QSettings& settings);
    static QList<QUuid> orderedTableIDs(
        const QString& scope, const QList<QUuid>& currentIDs, const QSettings& settings);
    // Replaces the scope's list and keeps every other scope's as read.
    static void saveOrder(const QList<QUuid>& order, const QString& scope, QSettings& settings);

    // "project:<id>", else "zavovoz-cloud-project:<id>", else "file:<clean path>"; none means the
    // order lives only in the sidebar's memory.
    static std::optional<QString> scopeKey(const std::optional<QUuid>& projectID,
        const std::optional<QUuid>& cloudProjectID, const std::optional<QUrl>& fileURL);
};

} // namespace zavovoz
