// The automations of a project as the project loader and the full save keep them until the
// automation storage with its full column mapping and schedules takes this over: one row of
// automations per automation, its whole JSON object in config_json, so that nothing of an
// automation is lost between a save and the next load.

#include "Persistence/Repository/AutomationRows.h"

#include "Persistence/Repository/ProjectRepository.h"

#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/StoredColumnReaders.h"
#include "Support/Logging.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QJsonDocument>
#include <optional>

namespace zavovoz {

namespace {

const char* const automationUpsert
    = "INSERT INTO automations ( id, name, is_enabled, order_index, trigger_kind, action_kind, config_json, "
      "created_at, updated_at, deleted_at ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, NULL) ON CONFLICT(id) DO UPDATE SET "
      "name = excluded.name, is_enabled = excluded.is_enabled, order_index = excluded.order_index, trigger_kind = "
      "excluded.trigger_kind, action_kind = excluded.action_kind, config_json = excluded.config_json, updated_at = "
      "excluded.updated_at, deleted_at = NULL";

const char* const automationQuery
    = "SELECT id, created_at, order_index, config_json\nFROM automations\nWHERE deleted_at IS NULL\n"
      "ORDER BY order_index ASC, created_at ASC, id ASC";

// None when the row holds an object that no longer reads: such a row stays out of the
// workbook and is left as stored, so a save never overwrites or deletes what it could not read.
std::optional<Automation> automationFromRow(const SqliteRow& row)
{
    Automation automation = Automation::fromJson(QJsonObject());
    if (const std::optional<QString> config = RowReaders::rowString(row, 3)) {
        const QJsonDocument document = QJsonDocument::fromJson(config->toUtf8());
        try {
            if (!document.isObject())
                return std::nullopt;
            automation = Automation::fromJson(document.object());
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    automation.id = StoredColumnReaders::requiredUuid(row, 0);
    automation.createdAt = RowReaders::rowDate(row, 1);
    automation.order = qint64(RowReaders::rowDouble(row, 2));
    return automation;
}

} // namespace

QList<Automation> AutomationRows::loadAutomations(SqliteConnection& connection)
{
    QList<Automation> automations;
    connection.query(QString::fromLatin1(automationQuery), {}, [&](const SqliteRow& row) {
        if (const std::optional<Automation> automation = automationFromRow(row))
            automations.append(*automation);
        else
            Logging::warning("AutomationRows",
                QStringLiteral("automation %1 no longer reads and is kept as stored").arg(row.text(0)));
    });
    return automations;
}

void AutomationRows::saveAutomations(
    const QList<Automation>& automations, SqliteConnection& connection, const QDateTime& now)
{
    // Only rows the load could read reached the workbook; the others are not the save's to drop.
    QSet<QUuid> existing;
    connection.query(QString::fromLatin1(automationQuery), {}, [&](const SqliteRow& row) {
        if (automationFromRow(row))
            existing.insert(StoredColumnReaders::requiredUuid(row, 0));
    });
    const qint64 nowMs = TimeStamps::milliseconds(now);
    QSet<QUuid> kept;
    for (const Automation& automation : automations) {
        connection.execute(QString::fromLatin1(automationUpsert),
            { SqlValue(UuidText::format(automation.id)), SqlValue(automation.name),
                SqlValue::flag(automation.isEnabled), SqlValue(double(automation.order)),
                SqlValue(rawValue(automation.trigger.kind)), SqlValue(rawValue(automation.primaryAction().kind)),
                SqlValue(QString::fromUtf8(QJsonDocument(automation.toJson()).toJson(QJsonDocument::Compact))),
                SqlValue(TimeStamps::milliseconds(automation.createdAt)), SqlValue(nowMs) });
        kept.insert(automation.id);
    }
    for (const QUuid& id : existing) {
        if (!kept.contains(id))
            connection.execute(QStringLiteral("UPDATE automations SET deleted_at = ?, updated_at = ? WHERE id = ?"),
                { SqlValue(nowMs), SqlValue(nowMs), SqlValue(UuidText::format(id)) });
    }
}

} // namespace zavovoz
