#pragma once
// A project's automations and their schedules as rows of the automations and
// automation_schedules tables: each automation's own columns plus its stored configuration,
// at most one live schedule row per scheduled automation, removal by soft deletion.
// Stateless; runs synchronously on the caller's connection and thread and throws on failure.

#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationSchedule.h"
#include "Persistence/Stored/StoredAutomationConfig.h"

#include <QDateTime>
#include <QList>
#include <QUuid>
#include <map>
#include <optional>

namespace zavovoz {

class SqliteConnection;
class SqliteRow;

// The live schedule of each automation that has one, by automation id.
using AutomationScheduleMap = std::map<QUuid, AutomationSchedule>;

class AutomationRows {
public:
    AutomationRows() = delete;

    // The live automations in stored order (order, creation time, id). The first row whose id
    // is no UUID fails the load with ProjectRepositoryError projectNotFound, one whose
    // required text column holds no text with DatabaseError typeMismatch. A configuration
    // that does not read fails nothing: that automation carries it as unreadable.
    static QList<Automation> loadAutomations(SqliteConnection& connection);
    static AutomationScheduleMap loadAutomationSchedules(SqliteConnection& connection);
    static AutomationSchedule decodeAutomationScheduleRow(const SqliteRow& row);
    // One row of the automations query (id, name, is_enabled, trigger_kind, trigger_table_id,
    // trigger_field_id, action_kind, action_target_table_id, action_target_field_id,
    // action_value_template, created_at, updated_at, order_index, config_json).
    static Automation decodeAutomationRow(const SqliteRow& row, const AutomationScheduleMap& schedules);
    // The stored configuration text read leniently: NULL and text that does not read give
    // the empty record.
    static StoredAutomationConfig decodeStoredAutomationConfig(const std::optional<QString>& text);

    // Inside the caller's write transaction: writes `automations` as the project's whole set,
    // `now` stamping every updated_at and deleted_at written; rows no longer given are marked
    // deleted. An automation carrying an unreadable configuration gets its stored bytes back.
    static void saveAutomations(
        const QList<Automation>& automations, SqliteConnection& connection, const QDateTime& now);

    // Inside the caller's write transaction: writes one automation's row (and its schedule) as
    // saveAutomations does, leaving the project's other automations as they are.
    static void saveOneAutomation(const Automation& automation, SqliteConnection& connection, const QDateTime& now);

    // The configuration a save stores for `automation`, given the project's live field ids.
    static StoredAutomationConfig storedConfig(const Automation& automation, const QSet<QUuid>& liveFieldIDs);
};

} // namespace zavovoz
