/*
 * Saves automations and their schedules to a project database and loads them again, checking what
 * survives the trip and what each column holds. A save is given the complete list: an automation
 * missing from it is soft-deleted, and one that returns gets its old row back. Other cases write
 * rows directly with SQL, so that the loader meets unknown kinds, damaged configurations and odd
 * values. Loading replaces some of these with defaults, keeps unreadable configurations as they
 * are, and throws for a name or an id it cannot read.
 */
#include "WindowTestProject.h"

#include "Persistence/Repository/AutomationRows.h"
#include "Persistence/Sqlite/DatabaseError.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace zavovoz;
using zavovoz::testing::WindowTestProject;

namespace {

QDateTime storedAt(qint64 ms) { return TimeStamps::fromMilliseconds(ms); }

class AutomationStorageTest : public ::testing::Test {
protected:
    // The button column gives the button trigger a live field to name; a trigger column holds just
    // ids that exist in the project.
    void SetUp() override
    {
        table = project.addTable(QStringLiteral("Tasks"));
        field = project.addField(table, QStringLiteral("Name"), SheetColumnType::text);
        button = project.addField(table, QStringLiteral("Go"), SheetColumnType::button);
    }

    // Saves `automations` as the complete set, in one immediate transaction. `nowMs` becomes
    // updated_at of the rows written and deleted_at of the rows dropped, so a test can tell by the
    // number which save touched a row.
    void save(const QList<Automation>& automations, qint64 nowMs)
    {
        ProjectRepository::withImmediateTransaction(project.connection(),
            [&](SqliteConnection& c) { AutomationRows::saveAutomations(automations, c, storedAt(nowMs)); });
    }

    QList<Automation> load() { return AutomationRows::loadAutomations(project.connection()); }

    // Gives no value both for a live row and for an id without a row, so a test that expects a
    // live row has to show its presence in another way.
    std::optional<qint64> deletedAt(const char* tableName, const QUuid& id)
    {
        std::optional<qint64> found;
        // The table name is put into the SQL text because SQLite binds values, not identifiers;
        // the id is bound.
        project.connection().query(QStringLiteral("SELECT deleted_at FROM %1 WHERE id = ?").arg(tableName),
            { SqlValue::uuid(id) }, [&](const SqliteRow& row) {
                if (row.columnType(0) != SqlValue::Type::null)
                    found = row.integer(0);
            });
        return found;
    }

    // The interval of 2 and the Berlin zone differ from the values the loader falls back to. The
    // 123 ms in one of the times would be lost if times were stored in whole seconds.
    AutomationSchedule schedule(const QUuid& owner) const
    {
        return AutomationSchedule(QUuid::createUuid(), owner, AutomationScheduleFrequency::weekly, 2,
            QStringLiteral("Europe/Berlin"), storedAt(1'700'000'000'123), storedAt(1'700'000'100'000),
            storedAt(1'699'000'000'000), AutomationScheduleMissedRunPolicy::skip, storedAt(1'600'000'000'000),
            storedAt(1'600'000'000'000));
    }

    AutomationAction step(AutomationActionKind kind, const QString& value) const
    {
        AutomationAction action = AutomationAction::make();
        action.kind = kind;
        action.targetTableID = table;
        action.targetFieldID = field;
        action.valueTemplate = value;
        action.isSelected = true;
        return action;
    }

    // Scheduled with two steps and a test output; a button with a watched field list and
    // conditions; a record trigger without steps.
    QList<Automation> automations() const
    {
        QList<Automation> list;
        // The id is made first because the schedule needs its owner's id before the automation
        // itself exists.
        const QUuid first = QUuid::createUuid();
        AutomationTrigger scheduled = AutomationTrigger::make(AutomationTriggerKind::scheduledTime, table, std::nullopt,
            std::nullopt, std::nullopt,
            { AutomationConditionRule { QUuid::createUuid(), field, ViewFilterOperation::contains, "50%" } });
        const QList<AutomationAction> steps { step(AutomationActionKind::updateField, "{{today}}"),
            step(AutomationActionKind::httpRequest, "x") };
        // The output belongs to the second step, so it has to be matched by step id and not by
        // position.
        AutomationActionTestOutput output;
        output.actionID = steps[1].id;
        output.value = QStringLiteral("ok");
        output.tableID = table;
        output.recordID = QUuid::createUuid();
        output.actionSignature = QStringLiteral("sig");
        output.createdAt = storedAt(1'650'000'000'000);
        // The update time of zero is a placeholder that a save replaces. The creation times end in
        // 1, 2 and 3 ms, so swapped rows would be noticed.
        list.append(Automation::make(first, "Nightly", true, scheduled, steps[0], steps, schedule(first), { output },
            storedAt(1'500'000'000'001), storedAt(0), 0));
        // The watched list names the same field twice on purpose; what remains of it is settled by
        // the normalization at the end.
        AutomationTrigger pressed = AutomationTrigger::make(
            AutomationTriggerKind::buttonClick, table, button, std::nullopt, QList<QUuid> { field, field }, {});
        list.append(Automation::make(QUuid::createUuid(), "Press", false, pressed,
            step(AutomationActionKind::showNotification, "hi"), std::nullopt, std::nullopt, {},
            storedAt(1'500'000'000'002), storedAt(0), 1));
        // An empty list of steps is passed here, where the button automation passes no list at
        // all.
        list.append(Automation::make(QUuid::createUuid(), "Empty", true,
            AutomationTrigger::make(
                AutomationTriggerKind::recordCreated, table, std::nullopt, std::nullopt, std::nullopt, {}),
            AutomationAction::make(), QList<AutomationAction>(), std::nullopt, {}, storedAt(1'500'000'000'003),
            storedAt(0), 2));
        // Loaded automations are compared with these by equality, so they have to be in normalized
        // form before they are saved.
        for (Automation& automation : list)
            automation = automation.normalized();
        return list;
    }

    // What a load gives back for `saved` written storedAt `nowMs`.
    static QList<Automation> asLoaded(QList<Automation> saved, qint64 nowMs)
    {
        // A save stamps its own time on the automation and on its schedule alike, whatever update
        // time they carried. The list is a copy, so the caller's stays as it was.
        for (Automation& automation : saved) {
            automation.updatedAt = storedAt(nowMs);
            if (automation.schedule)
                automation.schedule->setUpdatedAt(storedAt(nowMs));
        }
        return saved;
    }

    // The legacy step of an automation without steps is rebuilt under a fresh id.
    static QList<Automation> withoutLegacyStepIDs(QList<Automation> list)
    {
        // Clearing the id on both sides of a comparison leaves the rest of the step to be
        // compared. Automations with steps keep their ids, which must survive the trip.
        for (Automation& automation : list)
            if (automation.actions.isEmpty())
                automation.action.id = QUuid();
        return list;
    }

    WindowTestProject project;
    QUuid table;
    QUuid field;
    QUuid button;
};

} // namespace

TEST_F(AutomationStorageTest, SavedAutomationsAndSchedulesLoadEqualAndSavingAgainMarksNothingDeleted)
{
    const QList<Automation> original = automations();
    // The first save inserts the rows and the one 500 ms later meets them again, so both the
    // insert and the update path are compared with the original.
    save(original, 1'800'000'000'000);
    EXPECT_EQ(withoutLegacyStepIDs(load()), withoutLegacyStepIDs(asLoaded(original, 1'800'000'000'000)));
    save(original, 1'800'000'000'500);
    EXPECT_EQ(withoutLegacyStepIDs(load()), withoutLegacyStepIDs(asLoaded(original, 1'800'000'000'500)));
    EXPECT_EQ(project.count("SELECT COUNT(*) FROM automations WHERE deleted_at IS NOT NULL"), 0);
    // Still one live schedule after two saves: the second updates the row instead of adding
    // another.
    EXPECT_EQ(project.count("SELECT COUNT(*) FROM automation_schedules WHERE deleted_at IS NULL"), 1);
    // The three rows carry the second save's time although nothing in them changed.
    EXPECT_EQ(project.count("SELECT COUNT(*) FROM automations WHERE updated_at = 1800000000500"), 3);
    // The button trigger keeps its field in its column; the others have none.
    EXPECT_EQ(project.count("SELECT COUNT(*) FROM automations WHERE trigger_field_id IS NOT NULL"), 1);
}

TEST_F(AutomationStorageTest, RemovedAutomationsAndSchedulesAreSoftDeletedAndComeBackWithTheirOldRows)
{
    const QList<Automation> original = automations();
    save(original, 1000);
    const QUuid scheduleID = original[0].schedule->id();
    // The last run is set by SQL because saving an automation does not write it. It then shows
    // whether the row itself outlives the removal.
    project.connection().execute(
        QStringLiteral("UPDATE automations SET last_run_at = 77, last_run_status = 'failed' WHERE id = ?"),
        { SqlValue::uuid(original[0].id) });

    // Leaving the scheduled automation out deletes it and its schedule with the same time, 2000.
    save({ original[1], original[2] }, 2000);
    EXPECT_EQ(deletedAt("automations", original[0].id), 2000);
    EXPECT_EQ(deletedAt("automation_schedules", scheduleID), 2000);
    EXPECT_EQ(load().size(), 2);

    // Saving it again clears deleted_at on the existing row. The last run of 77 is still there,
    // which a newly inserted row would not have.
    save(original, 3000);
    EXPECT_EQ(deletedAt("automations", original[0].id), std::nullopt);
    EXPECT_EQ(project.count("SELECT COUNT(*) FROM automations WHERE id = ? AND created_at = 1500000000001 AND "
                            "last_run_at = 77 AND last_run_status = 'failed'",
                  { SqlValue::uuid(original[0].id) }),
        1);
    EXPECT_EQ(withoutLegacyStepIDs(load()), withoutLegacyStepIDs(asLoaded(original, 3000)));

    // A trigger that is no longer scheduled, or has no schedule, drops the schedule row.
    QList<Automation> changed = original;
    // The schedule object stays in place and just the trigger kind changes, so the kind alone is
    // enough to drop the schedule row.
    changed[0].trigger.kind = AutomationTriggerKind::recordCreated;
    save(changed, 4000);
    EXPECT_EQ(deletedAt("automation_schedules", scheduleID), 4000);
    // Brings the schedule row back to life, so that the 6000 below can come from nothing but the
    // missing schedule.
    save(original, 5000);
    changed = original;
    changed[0].schedule.reset();
    save(changed, 6000);
    EXPECT_EQ(deletedAt("automation_schedules", scheduleID), 6000);

    // An empty list is a complete set too: the three automations are live at this point and are
    // all marked with 7000.
    save({}, 7000);
    EXPECT_EQ(project.count("SELECT COUNT(*) FROM automations WHERE deleted_at = 7000"), 3);
    EXPECT_TRUE(load().isEmpty());
}

TEST_F(AutomationStorageTest, ColumnsNameOnlyLiveTablesAndFieldsAndTheScheduleItsOwner)
{
    QList<Automation> list = automations();
    // The schedule names another owner and has an interval below 1. The automation that holds it
    // decides the owner on saving, and -3 is raised to 1.
    AutomationSchedule foreign = *list[0].schedule;
    foreign.setAutomationID(QUuid::createUuid());
    foreign.setInterval(-3);
    list[0].schedule = foreign;
    // A table id the project does not have is stored as NULL in the column.
    list[1].trigger.tableID = QUuid::createUuid();
    save(list, 1000);
    EXPECT_EQ(project.count("SELECT COUNT(*) FROM automation_schedules WHERE automation_id = ? AND interval_value = 1",
                  { SqlValue::uuid(list[0].id) }),
        1);
    EXPECT_EQ(project.count("SELECT COUNT(*) FROM automations WHERE id = ? AND trigger_table_id IS NULL",
                  { SqlValue::uuid(list[1].id) }),
        1);
    const QList<Automation> loaded = load();
    // The stored row was checked above; this shows that loading hands back the corrected owner and
    // interval as well.
    EXPECT_EQ(loaded[0].schedule->automationID(), list[0].id);
    EXPECT_EQ(loaded[0].schedule->interval(), 1);
    // An automation without steps stores its trigger source and that no step is selected.
    QString config;
    project.connection().query(QStringLiteral("SELECT config_json FROM automations WHERE id = ?"),
        { SqlValue::uuid(list[2].id) }, [&](const SqliteRow& row) { config = row.text(0); });
    // The configuration is read as JSON and not compared as text, so the order of its keys does
    // not matter.
    const QJsonObject object = QJsonDocument::fromJson(config.toUtf8()).object();
    EXPECT_EQ(object.value("triggerSource").toString(), "createdByAutomation");
    EXPECT_EQ(object.value("actionSelected"), QJsonValue(false));
    // A trigger that watches no list leaves the key out instead of writing null.
    EXPECT_FALSE(object.contains("triggerWatchedFieldIDs"));
}

TEST_F(AutomationStorageTest, StoredScheduleRowsReadByTheirLenientRules)
{
    struct Case {
        const char* frequency;
        qint64 interval;
        const char* zone;
        const char* policy;
        SqlValue lastRun;
        AutomationScheduleFrequency expectedFrequency;
        qint64 expectedInterval;
        QString expectedZone;
        AutomationScheduleMissedRunPolicy expectedPolicy;
        std::optional<qint64> expectedLastRun;
    };
    // An unknown zone falls back to the machine's own, so the expected name has to be asked for at
    // run time.
    const QString system = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    // One odd value per column is replaced without touching its neighbours. Intervals 0 and -2
    // become 1, the unknown policy "later" becomes runOnce, the unknown frequency "monthly"
    // becomes hourly, and a last run stored as text, empty or not, counts as none. The first case
    // has nothing to replace and must come through unchanged.
    const Case cases[] = {
        { "daily", 3, "Asia/Tokyo", "skip", SqlValue(qint64(5000)), AutomationScheduleFrequency::daily, 3, "Asia/Tokyo",
            AutomationScheduleMissedRunPolicy::skip, 5000 },
        { "weekly", 0, "Mars/Olympus", "later", SqlValue(), AutomationScheduleFrequency::weekly, 1, system,
            AutomationScheduleMissedRunPolicy::runOnce, std::nullopt },
        { "hourly", -2, "UTC", "runOnce", SqlValue(QStringLiteral("")), AutomationScheduleFrequency::hourly, 1, "UTC",
            AutomationScheduleMissedRunPolicy::runOnce, std::nullopt },
        { "monthly", 1, "UTC", "skip", SqlValue(QStringLiteral("soon")), AutomationScheduleFrequency::hourly, 1, "UTC",
            AutomationScheduleMissedRunPolicy::skip, std::nullopt },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.frequency);
        // Both tables are emptied so that the map below can hold just this case's schedule.
        project.connection().execute(QStringLiteral("DELETE FROM automation_schedules"), {});
        project.connection().execute(QStringLiteral("DELETE FROM automations"), {});
        const QUuid owner = QUuid::createUuid();
        project.connection().execute(QStringLiteral("INSERT INTO automations (id, name, trigger_kind, action_kind, "
                                                    "created_at, updated_at) VALUES (?, 'S', 'scheduledTime', "
                                                    "'updateField', 0, 0)"),
            { SqlValue::uuid(owner) });
        // The fixed times are all different, 1000 to 4000, so a reader that mixed up two columns
        // would return a wrong number.
        project.connection().execute(
            QStringLiteral("INSERT INTO automation_schedules (id, automation_id, frequency, interval_value, "
                           "time_zone_identifier, starts_at, next_run_at, last_run_at, missed_run_policy, created_at, "
                           "updated_at) VALUES (?, ?, ?, ?, ?, 1000, 2000, ?, ?, 3000, 4000)"),
            { SqlValue::uuid(QUuid::createUuid()), SqlValue::uuid(owner), SqlValue(QString(test.frequency)),
                SqlValue(test.interval), SqlValue(QString(test.zone)), test.lastRun, SqlValue(QString(test.policy)) });
        const AutomationScheduleMap map = AutomationRows::loadAutomationSchedules(project.connection());
        ASSERT_EQ(map.size(), 1u);
        // The map is keyed by the automation's id, not by the schedule's; a missing key would make
        // `at` throw.
        const AutomationSchedule& loaded = map.at(owner);
        EXPECT_EQ(loaded.frequency(), test.expectedFrequency);
        EXPECT_EQ(loaded.interval(), test.expectedInterval);
        EXPECT_EQ(loaded.timeZoneIdentifier(), test.expectedZone);
        EXPECT_EQ(loaded.missedRunPolicy(), test.expectedPolicy);
        // The optional is turned into milliseconds first, so that "no last run" and a wrong time
        // both show up in one comparison.
        EXPECT_EQ(loaded.lastRunAt() ? std::optional(TimeStamps::milliseconds(*loaded.lastRunAt())) : std::nullopt,
            test.expectedLastRun);
        EXPECT_EQ(TimeStamps::milliseconds(loaded.nextRunAt()), 2000);
        EXPECT_EQ(TimeStamps::milliseconds(loaded.updatedAt()), 4000);
    }

    // Of two live rows for one automation, the one written first is used.
    const QUuid later = QUuid::createUuid();
    project.connection().execute(QStringLiteral("DELETE FROM automation_schedules"), {});
    // Writes the one row that the copy below starts from, with an interval of 2.
    save({ automations()[0] }, 1000);
    // Copies that row under another id with an interval of 9. The table holds a single row at this
    // point, so the SELECT adds exactly one.
    project.connection().execute(
        QStringLiteral("INSERT INTO automation_schedules (id, automation_id, frequency, interval_value, "
                       "time_zone_identifier, starts_at, next_run_at, missed_run_policy, created_at, updated_at) "
                       "SELECT ?, automation_id, frequency, 9, time_zone_identifier, starts_at, next_run_at, "
                       "missed_run_policy, created_at, updated_at FROM automation_schedules"),
        { SqlValue::uuid(later) });
    const AutomationScheduleMap map = AutomationRows::loadAutomationSchedules(project.connection());
    ASSERT_EQ(map.size(), 1u);
    // The id and the interval both have to come from the first row, which rules out a mix of the
    // two.
    EXPECT_NE(map.begin()->second.id(), later);
    EXPECT_EQ(map.begin()->second.interval(), 2);
}

// Writes automation rows directly, past saveAutomations, so that the loader can be given contents
// a save would not produce.
class AutomationRowTest : public AutomationStorageTest {
protected:
    // The configuration is an SqlValue so that it can be NULL, text or a blob, and so is the name.
    // `order` is a double because fractions are among the stored orders tried. The target columns
    // and the template "v" are what a step is rebuilt from when the configuration gives none.
    QUuid insertRow(const SqlValue& config, const QString& triggerKind = "recordUpdated",
        const QString& actionKind = "updateField", double order = 0, const SqlValue& name = SqlValue("Row"))
    {
        const QUuid id = QUuid::createUuid();
        project.connection().execute(
            QStringLiteral("INSERT INTO automations (id, name, is_enabled, order_index, trigger_kind, "
                           "trigger_table_id, action_kind, action_target_table_id, action_target_field_id, "
                           "action_value_template, config_json, created_at, updated_at) "
                           "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, 'v', ?, 10, 20)"),
            { SqlValue::uuid(id), name, SqlValue(order), SqlValue(triggerKind), SqlValue::uuid(table),
                SqlValue(actionKind), SqlValue::uuid(table), SqlValue::uuid(field), config });
        return id;
    }

    // Reads the raw bytes, without a conversion to QString that could alter invalid UTF-8. NULL
    // gives no value, and `type` tells text from a blob with equal bytes.
    std::optional<QByteArray> storedConfig(const QUuid& id, SqlValue::Type* type = nullptr)
    {
        std::optional<QByteArray> bytes;
        project.connection().query(QStringLiteral("SELECT config_json FROM automations WHERE id = ?"),
            { SqlValue::uuid(id) }, [&](const SqliteRow& row) {
                if (type)
                    *type = row.columnType(0);
                if (row.columnType(0) != SqlValue::Type::null)
                    bytes = row.rawBytes(0);
            });
        return bytes;
    }
};

TEST_F(AutomationRowTest, RowsWithoutAReadableConfigurationLoadFromTheirColumns)
{
    struct Case {
        const char* name;
        SqlValue config;
        bool unreadable;
    };
    // Missing and empty configurations are readable and simply say nothing. A text where a list
    // belongs, broken JSON and an unknown step kind each make the configuration unreadable.
    const Case cases[] = {
        { "null", SqlValue(), false },
        { "conditionsAsText", SqlValue(QStringLiteral(R"({"conditions":"x","actions":[]})")), true },
        { "notJson", SqlValue(QStringLiteral("{nope")), true },
        { "unknownStepKind", SqlValue(QStringLiteral(R"({"actions":[{"kind":"teleport"}]})")), true },
        { "emptyObject", SqlValue(QStringLiteral("{}")), false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        project.connection().execute(QStringLiteral("DELETE FROM automations"), {});
        insertRow(test.config);
        const QList<Automation> loaded = load();
        ASSERT_EQ(loaded.size(), 1);
        const Automation& automation = loaded[0];
        // The flag is the one thing that differs between the cases; the trigger and the step below
        // come out the same because the columns supply them.
        EXPECT_EQ(automation.unreadableConfiguration.has_value(), test.unreadable);
        EXPECT_EQ(automation.trigger.kind, AutomationTriggerKind::recordUpdated);
        EXPECT_EQ(automation.trigger.tableID, table);
        EXPECT_TRUE(automation.trigger.isSelected);
        EXPECT_TRUE(automation.trigger.conditions.isEmpty());
        EXPECT_FALSE(automation.trigger.watchedFieldIDs.has_value());
        ASSERT_EQ(automation.actions.size(), 1);
        // The single step is put together from action_target_field_id and action_value_template.
        EXPECT_EQ(automation.actions[0].targetFieldID, field);
        EXPECT_EQ(automation.actions[0].valueTemplate, "v");
        EXPECT_EQ(automation.action, automation.actions[0]);
        EXPECT_TRUE(automation.testOutputs.isEmpty());
        // The lenient reader gives the empty record for every one of them.
        const std::optional<QString> text
            = test.config.isNull() ? std::nullopt : std::optional(test.config.textValue());
        // This reader reports no failure: broken text and absent text both give a default record,
        // so it cannot tell a caller which of the two it met.
        EXPECT_EQ(AutomationRows::decodeStoredAutomationConfig(text), StoredAutomationConfig());
    }
    StoredAutomationConfig selected;
    selected.actionSelected = false;
    selected.triggerSource = AutomationTriggerSource::createdByAutomation;
    // A key the reader does not know, here "x", is ignored and does not spoil the known ones.
    EXPECT_EQ(AutomationRows::decodeStoredAutomationConfig(
                  QStringLiteral(R"({"actionSelected":false,"triggerSource":"createdByAutomation","x":1})")),
        selected);
}

TEST_F(AutomationRowTest, AnUnreadableConfigurationIsKeptByteForByteUntilItIsReplaced)
{
    // The uneven spaces, the unknown key and the accented letter would not all survive parsing and
    // writing again, so equal bytes mean the text was left alone.
    const QByteArray text = QByteArrayLiteral(R"({ "actions" : [ {"kind":"teleport"} ], "extra": "é" })");
    // Starts with two bytes that are not valid UTF-8, so this content can be kept exactly just as
    // a blob.
    const QByteArray blob = QByteArrayLiteral("\xff\xfe{\"actions\":1}");
    const QUuid textRow = insertRow(SqlValue(QString::fromUtf8(text)), "scheduledTime", "app", 0);
    const QUuid blobRow = insertRow(SqlValue::blob(blob), "buttonClick", "useAI", 1);

    QList<Automation> loaded = load();
    ASSERT_EQ(loaded.size(), 2);
    for (const Automation& automation : loaded) {
        ASSERT_TRUE(automation.unreadableConfiguration.has_value());
        // Such an automation loads with a reason to show, but its validation keeps it from being
        // run.
        EXPECT_FALSE(automation.unreadableConfiguration->validation().isRunnable);
        EXPECT_FALSE(automation.unreadableConfiguration->reason.isEmpty());
    }
    // A change to another column is saved while the configuration stays as stored.
    loaded[0].name = QStringLiteral("Renamed");
    save(loaded, 5000);
    // Loads and saves once more, so the bytes have to survive a full round trip and not just one
    // write.
    save(load(), 6000);
    // Starts as null, so the text expected below can only have been set by the query.
    SqlValue::Type type = SqlValue::Type::null;
    EXPECT_EQ(storedConfig(textRow, &type), text);
    EXPECT_EQ(type, SqlValue::Type::text);
    EXPECT_EQ(storedConfig(blobRow, &type), blob);
    EXPECT_EQ(type, SqlValue::Type::blob);
    EXPECT_EQ(load()[0].name, "Renamed");

    // Once replaced, the configuration is the automation's own again.
    loaded = load();
    // Without the kept bytes, the save writes a configuration from the automation's own members,
    // and the next load can read it.
    loaded[0].unreadableConfiguration.reset();
    save(loaded, 7000);
    const QList<Automation> replaced = load();
    EXPECT_FALSE(replaced[0].unreadableConfiguration.has_value());
    EXPECT_NE(storedConfig(textRow), text);
}

TEST_F(AutomationRowTest, KindsOrderAndFailuresOfStoredRows)
{
    // Orders lose their fraction towards zero: 2.9 becomes 2 and -1.5 becomes -1. The unknown
    // kinds "teleported" and "levitate" are replaced by buttonClick and updateField, as the last
    // loaded row shows.
    insertRow(SqlValue(), "teleported", "levitate", 2.9);
    const QUuid second = insertRow(SqlValue(), "recordCreated", "createRecord", -1.5);
    // The configuration contradicts its own row in id, name and trigger kind. The id comes from
    // the column, but the name "Old" and the kind recordCreated come from the configuration, not
    // the column's "Row" and buttonClick.
    const QUuid earlier
        = insertRow(SqlValue(QStringLiteral(R"({"id":"00000000-0000-0000-0000-000000000001","name":"Old","trigger":)"
                                            R"({"kind":"recordCreated","conditions":[]},"actions":[]})")),
            "buttonClick", "updateField", 1);
    const QList<Automation> loaded = load();
    ASSERT_EQ(loaded.size(), 3);
    EXPECT_EQ(loaded[0].id, second);
    EXPECT_EQ(loaded[0].order, -1);
    EXPECT_EQ(loaded[0].action.kind, AutomationActionKind::createRecord);
    // Rows written whole by earlier versions read as they were written.
    EXPECT_EQ(loaded[1].id, earlier);
    EXPECT_EQ(loaded[1].name, "Old");
    EXPECT_EQ(loaded[1].trigger.kind, AutomationTriggerKind::recordCreated);
    EXPECT_EQ(loaded[2].trigger.kind, AutomationTriggerKind::buttonClick);
    EXPECT_EQ(loaded[2].action.kind, AutomationActionKind::updateField);
    EXPECT_EQ(loaded[2].order, 2);
    // The row names no model, so the step carries the default one.
    EXPECT_EQ(loaded[2].action.aiModelID, "local-gemma");

    // A name stored as a blob is not converted to text. The load throws, and the three good rows
    // are not returned either.
    insertRow(SqlValue(), "recordCreated", "updateField", 0, SqlValue::blob("5"));
    EXPECT_THROW(load(), DatabaseError);
    // Takes the blob name away again, so that the next failure can come from nothing but the
    // malformed id.
    project.connection().execute(QStringLiteral("DELETE FROM automations WHERE typeof(name) <> 'text'"), {});
    project.connection().execute(
        QStringLiteral("UPDATE automations SET id = 'not-a-uuid' WHERE id = ?"), { SqlValue::uuid(second) });
    // A malformed id is reported as a repository error, a different type from the one a wrongly
    // typed column raises.
    EXPECT_THROW(load(), ProjectRepositoryError);
}
