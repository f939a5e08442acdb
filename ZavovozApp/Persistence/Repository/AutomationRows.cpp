// Automations and schedules in the project file. The statement texts are the stored format's
// and stay as they are. A configuration that does not read is never dropped or rewritten
// from the columns: the automation loads without it, marked not runnable, and every save puts
// the stored bytes back until the configuration is replaced.

#include "Persistence/Repository/AutomationRows.h"

#include "Model/Automation/AutomationAIModel.h"
#include "Model/Automation/AutomationActionKind.h"
#include "Model/Automation/AutomationTriggerKind.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/StoredColumnReaders.h"
#include "Support/Logging.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>
#include <limits>

namespace zavovoz {

namespace {

// decodeAutomationScheduleRow reads these columns by position, from `id` at 0 to `updated_at` at
// 10, so a change of order here has to be made there too.
const char* const schedulesQuery
    = "SELECT id, automation_id, frequency, interval_value, time_zone_identifier,\n"
      "       starts_at, next_run_at, last_run_at, missed_run_policy, created_at, updated_at\n"
      "FROM automation_schedules\n"
      "WHERE deleted_at IS NULL";

// fromColumns, columnStep and fromEarlierForm read these columns by position: `action_kind` is 6,
// `created_at` 10, `order_index` 12 and `config_json` 13. The sort falls back on creation time and
// then id, so automations that share an `order_index` come back in the same order on a later load.
const char* const automationsQuery
    = "SELECT id, name, is_enabled, trigger_kind, trigger_table_id, trigger_field_id,\n"
      "       action_kind, action_target_table_id, action_target_field_id, action_value_template,\n"
      "       created_at, updated_at, order_index, config_json\n"
      "FROM automations\n"
      "WHERE deleted_at IS NULL\n"
      "ORDER BY order_index ASC, created_at ASC, id ASC";

// The fourteen placeholders are bound by position in saveAutomation. On a conflict `created_at`,
// `last_run_at` and `last_run_status` are left out of the update, so a stored row keeps its own.
// Setting `deleted_at` to NULL brings back a row marked deleted earlier when an automation with
// its id is saved again.
const char* const automationUpsert
    = "INSERT INTO automations (\n"
      "    id, name, is_enabled, order_index,\n"
      "    trigger_kind, trigger_table_id, trigger_field_id,\n"
      "    action_kind, action_target_table_id, action_target_field_id, action_value_template,\n"
      "    config_json, created_at, updated_at, deleted_at, last_run_at, last_run_status\n"
      ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, NULL)\n"
      "ON CONFLICT(id) DO UPDATE SET\n"
      "    name = excluded.name,\n"
      "    is_enabled = excluded.is_enabled,\n"
      "    order_index = excluded.order_index,\n"
      "    trigger_kind = excluded.trigger_kind,\n"
      "    trigger_table_id = excluded.trigger_table_id,\n"
      "    trigger_field_id = excluded.trigger_field_id,\n"
      "    action_kind = excluded.action_kind,\n"
      "    action_target_table_id = excluded.action_target_table_id,\n"
      "    action_target_field_id = excluded.action_target_field_id,\n"
      "    action_value_template = excluded.action_value_template,\n"
      "    config_json = excluded.config_json,\n"
      "    updated_at = excluded.updated_at,\n"
      "    deleted_at = NULL";

// Bound by position in saveSchedule. A stored row keeps its `created_at`, while both run times are
// overwritten from the model. As with automations, saving a schedule whose row is marked deleted
// makes it live again.
const char* const scheduleUpsert = "INSERT INTO automation_schedules (\n"
                                   "    id, automation_id, frequency, interval_value, time_zone_identifier,\n"
                                   "    starts_at, next_run_at, last_run_at, missed_run_policy,\n"
                                   "    created_at, updated_at, deleted_at\n"
                                   ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)\n"
                                   "ON CONFLICT(id) DO UPDATE SET\n"
                                   "    automation_id = excluded.automation_id,\n"
                                   "    frequency = excluded.frequency,\n"
                                   "    interval_value = excluded.interval_value,\n"
                                   "    time_zone_identifier = excluded.time_zone_identifier,\n"
                                   "    starts_at = excluded.starts_at,\n"
                                   "    next_run_at = excluded.next_run_at,\n"
                                   "    last_run_at = excluded.last_run_at,\n"
                                   "    missed_run_policy = excluded.missed_run_policy,\n"
                                   "    updated_at = excluded.updated_at,\n"
                                   "    deleted_at = NULL";

// The `deleted_at IS NULL` condition leaves rows deleted earlier with their first deletion time.
const char* const schedulesOfAutomationDelete = "UPDATE automation_schedules\n"
                                                "SET deleted_at = ?, updated_at = ?\n"
                                                "WHERE automation_id = ? AND deleted_at IS NULL";
// Deletion is a mark on the row, which stays in the table. The load queries skip marked rows, and
// automationUpsert can clear the mark.
const char* const automationDelete = "UPDATE automations\n"
                                     "SET deleted_at = ?, updated_at = ?\n"
                                     "WHERE id = ?";
const char* const scheduleDelete = "UPDATE automation_schedules\n"
                                   "SET deleted_at = ?, updated_at = ?\n"
                                   "WHERE id = ?";
// The stored bytes of a configuration that did not read, put back as they were: a blob cast
// to text keeps its bytes unchanged.
const char* const keptTextConfig = "UPDATE automations SET config_json = CAST(? AS TEXT) WHERE id = ?";
// For a configuration that was stored as a blob. Without the cast the value goes back as a blob,
// so the next load finds the same column type and picks this statement again.
const char* const keptBlobConfig = "UPDATE automations SET config_json = ? WHERE id = ?";

// What `config_json` turned out to hold. At most one of `earlierForm` and `unreadable` is set, and
// `config` then stays at its defaults. With neither set, `config` is the reading, or plain
// defaults for a NULL column.
struct ConfigReading {
    StoredAutomationConfig config;
    std::optional<QJsonObject> earlierForm; // a whole automation object, as earlier saves wrote it
    std::optional<AutomationUnreadableConfiguration> unreadable;
};

// Keeps the raw bytes and whether the column was a blob, which is what saveAutomation needs to put
// the same value back in the same type.
AutomationUnreadableConfiguration unreadable(const SqliteRow& row, int column, const QString& reason)
{
    return { row.rawBytes(column), row.columnType(column) == SqlValue::Type::blob, reason };
}

// Sorts the stored value into one of the cases of ConfigReading. Failures to parse come back as
// data and are not thrown, so one damaged configuration does not stop the load of the others.
ConfigReading readConfig(const SqliteRow& row, int column)
{
    ConfigReading reading;
    // NULL means that no configuration was stored, which is different from one that does not read:
    // the automation loads from its columns and is not marked.
    if (row.columnType(column) == SqlValue::Type::null)
        return reading;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(row.rawBytes(column), &parseError);
    // Two cases meet here. Cut-off text such as `{"a":` gives a null document and the parser's own
    // message; `[1]` parses without error but is an array, so it gets the fixed message.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        reading.unreadable = unreadable(row, column,
            document.isNull() ? parseError.errorString() : QStringLiteral("the stored value is not an object"));
        return reading;
    }
    const QJsonObject object = document.object();
    // The key `trigger` alone tells the earlier form from the current one, and it is tested first.
    // A top-level key of that name in the current form would send its rows down the earlier path.
    if (object.contains(QStringLiteral("trigger"))) {
        reading.earlierForm = object;
        return reading;
    }
    // If fromJson throws, the assignment has not happened, so `config` keeps its defaults and no
    // half-read configuration reaches the caller.
    try {
        reading.config = StoredAutomationConfig::fromJson(object);
    } catch (const std::exception& failure) {
        reading.unreadable = unreadable(row, column, QString::fromUtf8(failure.what()));
    }
    return reading;
}

QString requiredText(const SqliteRow& row, int column) { return row.text(column); }

// Truncated toward zero; a damaged value outside the 64-bit range is clamped, NaN reads as 0.
qint64 storedOrder(double value)
{
    // NaN would fail both range comparisons below and reach the integer conversion, which is
    // undefined for it.
    if (std::isnan(value))
        return 0;
    // This is 2^63, one more than the largest qint64, which a double cannot hold exactly. The
    // comparison therefore has to include equality: a double equal to the limit is already too
    // large to convert.
    constexpr double limit = 9.2233720368547748e18;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    // The value is in range by now: 2.7 gives 2 and -2.7 gives -2.
    return qint64(std::trunc(value));
}

// The first step as the columns alone describe it.
AutomationAction columnStep(const SqliteRow& row, const QUuid& automationID, const StoredAutomationConfig& config)
{
    // Built for each row that goes through fromColumns, even when the configuration brings its own
    // steps. Fields, mappings and template are set before `isSelected`, which may be worked out
    // from them.
    AutomationAction step = AutomationAction::make();
    // Derived from the automation, so that every load of the same row gives the same project.
    step.id = QUuid::createUuidV5(automationID, QStringLiteral("column-step"));
    step.targetFieldID = StoredColumnReaders::optionalUuid(row, 8);
    step.targetRecordLinkFieldID = config.actionTargetRecordLinkFieldID;
    step.valueTemplate = requiredText(row, 9);
    step.createRecordMappings = config.createRecordMappings.value_or(QList<AutomationCreateRecordFieldMapping>());
    // Text that names no known action kind reads as `updateField`, so the row still loads.
    step.kind = automationActionKindFromRawValue(requiredText(row, 6)).value_or(AutomationActionKind::updateField);
    step.targetTableID = StoredColumnReaders::optionalUuid(row, 7);
    // The only model the column-built step can name, whatever the configuration says.
    step.aiModelID = rawValue(AutomationAIModel::localGemma);
    // The stored flag decides when there is one. Without it the step counts as selected if its
    // target field, template or record mappings amount to a configuration; the remaining arguments
    // are empty because the columns hold nothing for them.
    step.isSelected = config.actionSelected.value_or(AutomationAction::hasConfiguration(
        step.targetFieldID, step.valueTemplate, step.createRecordMappings, {}, QString(), QString(), {}));
    return step;
}

// Gives a copy, or none when the automation has no live schedule row.
std::optional<AutomationSchedule> scheduleOf(const QUuid& id, const AutomationScheduleMap& schedules)
{
    const auto found = schedules.find(id);
    if (found == schedules.end())
        return std::nullopt;
    return found->second;
}

// A row written as a whole automation object by earlier versions: the object, with the row's
// identity, times and order.
Automation fromEarlierForm(
    const QJsonObject& object, const SqliteRow& row, const QUuid& id, const AutomationScheduleMap& schedules)
{
    // May throw when the object does not read. decodeAutomationRow catches that and falls back to
    // the columns, keeping the stored bytes.
    Automation automation = Automation::fromJson(object);
    // The columns win over the same values inside the object, so the automation keeps the id that
    // its schedule row and later saves refer to.
    automation.id = id;
    automation.createdAt = RowReaders::rowDate(row, 10);
    automation.updatedAt = RowReaders::rowDate(row, 11);
    automation.order = storedOrder(RowReaders::rowDouble(row, 12));
    // A live schedule row replaces the schedule inside the object. Without one, whatever schedule
    // the object carried stays.
    if (std::optional<AutomationSchedule> schedule = scheduleOf(id, schedules))
        automation.schedule = std::move(schedule);
    return automation;
}

// Filters a reference before it is stored: an id that is not among the live ones, for example a
// field deleted since the automation was set up, becomes none and is written as NULL.
std::optional<QUuid> liveOrNull(const std::optional<QUuid>& id, const QSet<QUuid>& live)
{
    if (id && live.contains(*id))
        return id;
    return std::nullopt;
}

QSet<QUuid> liveIDs(const char* sql, SqliteConnection& connection)
{
    return RowReaders::queryIDSet(QString::fromLatin1(sql), {}, connection);
}

QString encodedConfig(const StoredAutomationConfig& config)
{
    return QString::fromUtf8(QJsonDocument(config.toJson()).toJson(QJsonDocument::Compact));
}

// Inserts or updates one schedule. `nowMs` becomes `updated_at`; the schedule's own creation time
// takes effect only when the row is new.
void saveSchedule(
    const AutomationSchedule& schedule, const QUuid& automationID, SqliteConnection& connection, qint64 nowMs)
{
    // The order of the values follows the column list of scheduleUpsert. The interval is raised to
    // at least 1, so 0 or a negative number is stored as 1. The two policy texts are the ones
    // decodeAutomationScheduleRow tells apart.
    connection.execute(QString::fromLatin1(scheduleUpsert),
        { SqlValue::uuid(schedule.id()), SqlValue::uuid(automationID), SqlValue(rawValue(schedule.frequency())),
            SqlValue(std::max<qint64>(1, schedule.interval())), SqlValue(schedule.timeZoneIdentifier()),
            SqlValue(TimeStamps::milliseconds(schedule.startsAt())),
            SqlValue(TimeStamps::milliseconds(schedule.nextRunAt())),
            schedule.lastRunAt() ? SqlValue(TimeStamps::milliseconds(*schedule.lastRunAt())) : SqlValue::null(),
            SqlValue(schedule.missedRunPolicy() == AutomationScheduleMissedRunPolicy::skip ? QStringLiteral("skip")
                                                                                           : QStringLiteral("runOnce")),
            SqlValue(TimeStamps::milliseconds(schedule.createdAt())), SqlValue(nowMs) });
}

// Writes one automation row. The columns mirror the primary action, while the complete list of
// steps goes into `config_json`; on load that list takes precedence over the columns.
void saveAutomation(const Automation& automation, const QSet<QUuid>& liveTables, const QSet<QUuid>& liveFields,
    SqliteConnection& connection, qint64 nowMs)
{
    const AutomationAction primary = automation.primaryAction();
    // A trigger field is stored for button triggers only. For the other kinds the column is NULL
    // even if the model still carries a field id.
    const std::optional<QUuid> buttonField = automation.trigger.kind == AutomationTriggerKind::buttonClick
        ? liveOrNull(automation.trigger.fieldID, liveFields)
        : std::nullopt;
    const QString idText = UuidText::format(automation.id);
    // The order of the values follows the column list of automationUpsert. Table and field
    // references pass through liveOrNull first. An automation whose configuration did not read
    // gets NULL in `config_json` here instead of a configuration rebuilt from the columns.
    connection.execute(QString::fromLatin1(automationUpsert),
        { SqlValue(idText), SqlValue(automation.name), SqlValue::flag(automation.isEnabled),
            SqlValue(double(automation.order)), SqlValue(rawValue(automation.trigger.kind)),
            SqlValue::optionalUuid(liveOrNull(automation.trigger.tableID, liveTables)),
            SqlValue::optionalUuid(buttonField), SqlValue(rawValue(primary.kind)),
            SqlValue::optionalUuid(liveOrNull(primary.targetTableID, liveTables)),
            SqlValue::optionalUuid(liveOrNull(primary.targetFieldID, liveFields)), SqlValue(primary.valueTemplate),
            automation.unreadableConfiguration
                ? SqlValue::null()
                : SqlValue(encodedConfig(AutomationRows::storedConfig(automation, liveFields))),
            SqlValue(TimeStamps::milliseconds(automation.createdAt)), SqlValue(nowMs) });
    // Second half of the save for an unreadable configuration. Between the upsert and this
    // statement the column is NULL, so both belong in one transaction; a stop in between would
    // lose the stored bytes.
    if (const auto& kept = automation.unreadableConfiguration)
        connection.execute(QString::fromLatin1(kept->storedAsBlob ? keptBlobConfig : keptTextConfig),
            { SqlValue::blob(kept->storedBytes), SqlValue(idText) });
}

// Builds an automation from its columns together with the configuration. An unreadable
// configuration arrives here as defaults in `config` and as kept bytes in `unreadableConfig`.
Automation fromColumns(const SqliteRow& row, const QUuid& id, const AutomationScheduleMap& schedules,
    const StoredAutomationConfig& config, std::optional<AutomationUnreadableConfiguration> unreadableConfig)
{
    // Unknown trigger text reads as a button click, so the row still loads.
    const AutomationTriggerKind kind
        = automationTriggerKindFromRawValue(requiredText(row, 3)).value_or(AutomationTriggerKind::buttonClick);
    const AutomationAction step = columnStep(row, id, config);
    QList<AutomationAction> steps;
    // A stored list of steps wins even when it is empty, so an automation saved without steps
    // stays without them. Only when the list is absent does the step from the columns stand in,
    // and then only if it is selected or has a configuration.
    if (config.actions)
        steps = *config.actions;
    else if (step.isSelected || step.hasConfiguration())
        steps.append(step);
    // With no steps there is still an action to hand over: the one from the columns, while `steps`
    // itself stays empty.
    const AutomationAction legacy = steps.isEmpty() ? step : steps.first();
    const AutomationTrigger trigger = AutomationTrigger::make(kind, StoredColumnReaders::optionalUuid(row, 4),
        StoredColumnReaders::optionalUuid(row, 5), std::nullopt,
        AutomationTrigger::normalizedWatchedFieldIDs(config.triggerWatchedFieldIDs),
        config.conditions.value_or(QList<AutomationConditionRule>()), config.triggerSelected);
    Automation automation = Automation::make(id, requiredText(row, 1), RowReaders::rowInt(row, 2) != 0, trigger, legacy,
        steps, scheduleOf(id, schedules), config.testOutputs.value_or(QList<AutomationActionTestOutput>()),
        RowReaders::rowDate(row, 10), RowReaders::rowDate(row, 11), storedOrder(RowReaders::rowDouble(row, 12)));
    // This mark makes the next saveAutomation put the stored bytes back instead of encoding a new
    // configuration.
    automation.unreadableConfiguration = std::move(unreadableConfig);
    return automation;
}

} // namespace

// A lenient reading for callers that hold just the text. Missing text and an object that fromJson
// rejects give the defaults; malformed JSON is read as an empty object. The failure is not
// reported, so rows are loaded through readConfig, which keeps the bytes.
StoredAutomationConfig AutomationRows::decodeStoredAutomationConfig(const std::optional<QString>& text)
{
    if (!text)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    try {
        return StoredAutomationConfig::fromJson(document.object());
    } catch (const std::exception&) {
        return {};
    }
}

// Gathers what goes into `config_json`. Some values repeat the primary action beside the full list
// in `actions`, because columnStep relies on them when a configuration has no list.
StoredAutomationConfig AutomationRows::storedConfig(const Automation& automation, const QSet<QUuid>& liveFieldIDs)
{
    const AutomationAction primary = automation.primaryAction();
    const QList<AutomationAction> steps = automation.resolvedActions();
    StoredAutomationConfig config;
    config.triggerSelected = automation.trigger.isSelected;
    config.triggerSource = AutomationTrigger::source();
    config.triggerWatchedFieldIDs = AutomationTrigger::normalizedWatchedFieldIDs(automation.trigger.watchedFieldIDs);
    config.conditions = automation.trigger.conditions;
    // Derived from the resolved steps and not from a flag on the primary action: no steps is
    // stored as false.
    config.actionSelected = !steps.isEmpty();
    // The one reference here that is checked against the live fields; the steps in `actions` are
    // stored as they are.
    config.actionTargetRecordLinkFieldID = liveOrNull(primary.targetRecordLinkFieldID, liveFieldIDs);
    config.createRecordMappings = primary.createRecordMappings;
    config.actionAIModelID = primary.aiModelID;
    config.actions = steps;
    config.testOutputs = automation.testOutputs;
    return config;
}

AutomationSchedule AutomationRows::decodeAutomationScheduleRow(const SqliteRow& row)
{
    const QUuid id = StoredColumnReaders::requiredUuid(row, 0);
    const QUuid automationID = StoredColumnReaders::requiredUuid(row, 1);
    const QString frequencyText = requiredText(row, 2);
    // Anything other than `daily` or `weekly` reads as hourly, including text that is not a known
    // frequency.
    const AutomationScheduleFrequency frequency = frequencyText == QLatin1String("daily")
        ? AutomationScheduleFrequency::daily
        : frequencyText == QLatin1String("weekly") ? AutomationScheduleFrequency::weekly
                                                   : AutomationScheduleFrequency::hourly;
    const QString zone = requiredText(row, 4);
    // Likewise, any text but `skip` reads as `runOnce`.
    const AutomationScheduleMissedRunPolicy policy = requiredText(row, 8) == QLatin1String("skip")
        ? AutomationScheduleMissedRunPolicy::skip
        : AutomationScheduleMissedRunPolicy::runOnce;
    // The constructor raises the interval to 1 and replaces a zone the system does not know.
    return AutomationSchedule(id, automationID, frequency, RowReaders::rowInt(row, 3), zone,
        RowReaders::rowDate(row, 5), RowReaders::rowDate(row, 6), RowReaders::rowOptionalDate(row, 7), policy,
        RowReaders::rowDate(row, 9), RowReaders::rowDate(row, 10));
}

// Gives the live schedules keyed by automation id, at most one for each automation.
AutomationScheduleMap AutomationRows::loadAutomationSchedules(SqliteConnection& connection)
{
    AutomationScheduleMap schedules;
    connection.query(QString::fromLatin1(schedulesQuery), {}, [&](const SqliteRow& row) {
        AutomationSchedule schedule = decodeAutomationScheduleRow(row);
        // The row read first wins.
        schedules.try_emplace(schedule.automationID(), std::move(schedule));
    });
    return schedules;
}

// Picks the path for one row. A whole automation object goes to fromEarlierForm; current, absent
// and unreadable configurations go to fromColumns.
Automation AutomationRows::decodeAutomationRow(const SqliteRow& row, const AutomationScheduleMap& schedules)
{
    const ConfigReading reading = readConfig(row, 13);
    requiredText(row, 0);
    const QUuid id = StoredColumnReaders::requiredUuid(row, 0);
    if (!reading.earlierForm)
        return fromColumns(row, id, schedules, reading.config, reading.unreadable);
    try {
        return fromEarlierForm(*reading.earlierForm, row, id, schedules);
    } catch (const std::exception& failure) {
        // An earlier object that parses as JSON but does not read as an automation ends like
        // malformed JSON: defaults, columns and kept bytes.
        return fromColumns(row, id, schedules, {}, unreadable(row, 13, QString::fromUtf8(failure.what())));
    }
}

QList<Automation> AutomationRows::loadAutomations(SqliteConnection& connection)
{
    // All schedules are read up front, so the rows below look theirs up in the map without a query
    // per automation.
    const AutomationScheduleMap schedules = loadAutomationSchedules(connection);
    QList<Automation> automations;
    connection.query(QString::fromLatin1(automationsQuery), {}, [&](const SqliteRow& row) {
        automations.append(decodeAutomationRow(row, schedules));
        // Looks at the automation just appended. It stays in the list; the warning gives its id
        // and the reason.
        if (const auto& kept = automations.constLast().unreadableConfiguration)
            Logging::warning("AutomationRows",
                QStringLiteral("automation %1 has a stored configuration that does not read and cannot run: %2")
                    .arg(UuidText::format(automations.constLast().id), kept->reason));
    });
    return automations;
}

namespace {

// Saves an automation and brings its schedule rows in line with its trigger. The id of a saved
// schedule goes into `keptSchedules`, which saveAutomations uses to tell which stored schedules
// are no longer wanted.
void saveWithSchedule(const Automation& automation, const QSet<QUuid>& liveTables, const QSet<QUuid>& liveFields,
    SqliteConnection& connection, qint64 nowMs, QSet<QUuid>& keptSchedules)
{
    saveAutomation(automation, liveTables, liveFields, connection, nowMs);
    // A schedule is stored only while the trigger is a scheduled time. After a change to another
    // trigger kind, the automation's live schedule rows are marked deleted, even if the model
    // still carries a schedule.
    if (automation.trigger.kind == AutomationTriggerKind::scheduledTime && automation.schedule) {
        keptSchedules.insert(automation.schedule->id());
        saveSchedule(*automation.schedule, automation.id, connection, nowMs);
    } else {
        connection.execute(QString::fromLatin1(schedulesOfAutomationDelete),
            { SqlValue(nowMs), SqlValue(nowMs), SqlValue::uuid(automation.id) });
    }
}

} // namespace

// Saves this automation without touching the others. Tables and fields it refers to must be in the
// file already, since references are checked against what is stored there.
void AutomationRows::saveOneAutomation(const Automation& automation, SqliteConnection& connection, const QDateTime& now)
{
    QSet<QUuid> keptSchedules;
    saveWithSchedule(automation, liveIDs("SELECT id FROM app_tables WHERE deleted_at IS NULL", connection),
        liveIDs("SELECT id FROM fields WHERE deleted_at IS NULL", connection), connection,
        TimeStamps::milliseconds(now), keptSchedules);
}

// Treats the list as the complete set of automations. With A and B stored and a list of B and C, B
// is updated, C inserted and A marked deleted; an empty list marks all stored automations deleted.
void AutomationRows::saveAutomations(
    const QList<Automation>& automations, SqliteConnection& connection, const QDateTime& now)
{
    // Both sets are read before anything is written, so they show what was live before this save.
    const QSet<QUuid> storedAutomations = liveIDs("SELECT id FROM automations WHERE deleted_at IS NULL", connection);
    const QSet<QUuid> storedSchedules
        = liveIDs("SELECT id FROM automation_schedules WHERE deleted_at IS NULL", connection);
    QSet<QUuid> keptAutomations;
    QSet<QUuid> keptSchedules;
    for (const Automation& automation : automations)
        keptAutomations.insert(automation.id);
    // Tables and fields new in the same save have to be written before this call; otherwise
    // references to them are stored as NULL.
    const QSet<QUuid> liveTables = liveIDs("SELECT id FROM app_tables WHERE deleted_at IS NULL", connection);
    const QSet<QUuid> liveFields = liveIDs("SELECT id FROM fields WHERE deleted_at IS NULL", connection);
    // One time for the whole save, so the rows it changes share the same `updated_at`.
    const qint64 nowMs = TimeStamps::milliseconds(now);
    for (const Automation& automation : automations)
        saveWithSchedule(automation, liveTables, liveFields, connection, nowMs, keptSchedules);
    for (const QUuid& id : storedAutomations)
        if (!keptAutomations.contains(id))
            connection.execute(
                QString::fromLatin1(automationDelete), { SqlValue(nowMs), SqlValue(nowMs), SqlValue::uuid(id) });
    // Covers schedules whose automation has left the list and those replaced under the same
    // automation: if its schedule changes from S1 to S2, S2 is written above and S1 is marked
    // deleted here. A schedule already marked by saveWithSchedule gets the same time again.
    for (const QUuid& id : storedSchedules)
        if (!keptSchedules.contains(id))
            connection.execute(
                QString::fromLatin1(scheduleDelete), { SqlValue(nowMs), SqlValue(nowMs), SqlValue::uuid(id) });
}

} // namespace zavovoz
