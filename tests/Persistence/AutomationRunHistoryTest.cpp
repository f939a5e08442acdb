// The run history on real project files: one row per result with its details, the last run
// of each live automation, pruning at its limits, and the log read back newest first.

#include "AutomationRunFixture.h"

#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace zavovoz;
using namespace zavovoz::testing;

namespace {

class AutomationRunHistory : public AutomationRunFixture {
protected:
    const AutomationRunStore& history() const { return repository.automationRuns(); }

    // Finishes each run 1500 ms after its start, so a run at 1700000000000 ends at 1700000001500.
    void record(const QList<AutomationRunResult>& results, qint64 startedAt = startedMs)
    {
        // The same workbook stands on both sides of the run. A row that goes from 36 to 40
        // therefore takes its new value from the results, not from a difference between two
        // workbooks.
        history().recordAutomationRun(results, project, before, before,
            { TimeStamps::fromMilliseconds(startedAt), TimeStamps::fromMilliseconds(startedAt + 1500), 1500 });
    }

    // `count` rows whose started_at pairs them up (rows 2k and 2k + 1 tie) and whose ids grow.
    void insertRuns(int count)
    {
        // One transaction holds the whole batch, which matters with more than a thousand rows.
        ProjectDatabase database = openDatabase();
        ProjectRepository::withImmediateTransaction(database.connection(), [&](SqliteConnection& connection) {
            for (int i = 0; i < count; ++i) {
                // Padding the number to twelve digits makes the text order of the ids follow `i`.
                // Rows 200 and 201 both get started_at 100, and their ids end in 000000000200 and
                // 000000000201.
                connection.execute("INSERT INTO automation_runs (id, automation_name, status, started_at, "
                                   "trigger_kind, action_kind) VALUES (?, 'Bulk', 'succeeded', ?, 'recordUpdated', "
                                   "'updateField')",
                    { SqlValue(QStringLiteral("00000000-0000-7000-8000-%1").arg(i, 12, 10, QLatin1Char('0'))),
                        SqlValue(qint64(i / 2)) });
            }
        });
    }
};

TEST_F(AutomationRunHistory, aRunWritesARowPerResultWithWhatEachStepDid)
{
    // The row is marked deleted before the run is recorded, so the history meets an automation
    // that was removed while its result was on the way.
    openDatabase().connection().execute(
        "UPDATE automations SET deleted_at = 1 WHERE id = ?", { SqlValue::uuid(gone.id) });

    AutomationRunResult applied = result(setAge, AutomationRunStatus::applied, "Updated Age");
    applied.renderedValue = "40";
    AutomationRunResult asked = result(gone, AutomationRunStatus::applied, "Asked");
    // The output is tied to the id of Gone's own step; it comes back under "outputs" in
    // action_result_json.
    asked.actionOutput = AutomationStepOutput { gone.actions[0].id, AutomationStepOutputKey::response, "ok" };
    asked.trigger.jobID = QUuid("{0000000a-0000-7000-8000-000000000001}");
    // The same 1.5 is expected in the stored JSON: scheduledFor is written as seconds since the
    // reference date, fraction included, unlike the millisecond columns.
    asked.trigger.scheduledFor = TimeStamps::fromSecondsSinceReferenceDate(1.5);
    record({ applied, result(notify, AutomationRunStatus::skippedInvalid, "Nothing to say"),
        result(setAge, AutomationRunStatus::failed, "Boom"), asked });

    const QString people = UuidText::format(ProjectContentFixture::peopleID());
    const QString ada = UuidText::format(ProjectContentFixture::personRecord(0));
    const QString age = UuidText::format(ProjectContentFixture::peopleField(2));
    // The statuses are stored under other words than the enum's: applied reads "succeeded" and
    // skippedInvalid reads "skipped". The message reaches error_message for the skipped and the
    // failed result but stays NULL for the applied ones. Old and new values are filled just for
    // the steps that update a field.
    EXPECT_EQ(runRows("automation_id, automation_name, status, started_at, finished_at, duration_ms, trigger_kind, "
                      "trigger_table_id, trigger_field_id, trigger_record_id, action_kind, target_table_id, "
                      "target_record_id, target_field_id, rendered_value, old_raw_value, new_raw_value, "
                      "error_message"),
        (QStringList { // The failed step after the applied one sees the applied value, before and after.
            QStringList { UuidText::format(setAge.id), "Set age", "succeeded", "1700000000000", "1700000001500", "1500",
                "recordUpdated", people, "NULL", ada, "updateField", people, ada, age, "40", "36", "40", "NULL" }
                .join('|'),
            QStringList { UuidText::format(notify.id), "Notify", "skipped", "1700000000000", "1700000001500", "1500",
                "recordUpdated", people, "NULL", ada, "showNotification", people, "NULL", "NULL", "Hello Ada", "NULL",
                "NULL", "Nothing to say" }
                .join('|'),
            QStringList { UuidText::format(setAge.id), "Set age", "failed", "1700000000000", "1700000001500", "1500",
                "recordUpdated", people, "NULL", ada, "updateField", people, ada, age, "40", "40", "40", "Boom" }
                .join('|'),
            // Deleted since: kept under the name it had, without its id.
            QStringList { "NULL", "Gone", "succeeded", "1700000000000", "1700000001500", "1500", "recordUpdated",
                people, "NULL", ada, "useAI", people, "NULL", "NULL", "Summarise", "NULL", "NULL", "NULL" }
                .join('|') }));
    // The first two rows are passed over, leaving the failed Set age and the Gone result. Between
    // them they show the context without and with a job, and the action result without and with
    // outputs.
    EXPECT_EQ(runRows("trigger_context_json, action_result_json").mid(2),
        (QStringList {
            QStringLiteral(
                "{\"projectID\":\"%1\",\"eventKind\":\"recordUpdated\",\"rowOffset\":0}|{\"message\":\"Boom\"}")
                .arg(UuidText::format(project)),
            QStringLiteral("{\"projectID\":\"%1\",\"eventKind\":\"recordUpdated\",\"jobID\":"
                           "\"0000000A-0000-7000-8000-000000000001\",\"scheduledFor\":1.5,\"rowOffset\":0}|"
                           "{\"message\":\"Asked\",\"outputs\":{\"response\":\"ok\"}}")
                .arg(UuidText::format(project)) }));

    // Each live automation ends at its last result; the deleted one is left alone.
    QStringList lastRuns;
    // The updated_at column is read too, because recording a run moves it to the finish time on
    // the automations it touches.
    openDatabase().connection().query("SELECT name, last_run_at, last_run_status, updated_at FROM automations "
                                      "ORDER BY order_index",
        {}, [&](const SqliteRow& row) {
            const QString lastRunAt = row.value(1).isNull() ? QString() : QString::number(row.integer(1));
            // An untouched automation has NULL in both last-run columns and gives empty parts,
            // hence "Gone|||other".
            lastRuns.append(row.text(0) + '|' + lastRunAt + '|' + row.value(2).textValue() + '|'
                + (row.integer(3) == startedMs + 1500 ? "finish" : "other"));
        });
    // Set age has two results in this run, first applied and then failed; the later one decides
    // its last status.
    EXPECT_EQ(lastRuns,
        (QStringList { "Set age|1700000001500|failed|finish", "Notify|1700000001500|skipped|finish", "Gone|||other" }));
}

TEST_F(AutomationRunHistory, aRunThatContinuesThePreviousOneSeesItsWritesThoughTheCutDropsItsRows)
{
    // Three runs set Ada's age in turn, each handed the workbook from before the first; only
    // the newest row stays, so the first two runs are replayed without being written.
    for (const bool continues : { false, true }) {
        // The first pass leaves the runs independent, the second chains them, with all else equal.
        SCOPED_TRACE(continues);
        // Rows of the previous pass would otherwise count towards the cut and show up in the
        // result.
        openDatabase().connection().execute("DELETE FROM automation_runs");
        QList<AutomationRunStore::Run> runs;
        for (int i = 0; i < 3; ++i) {
            AutomationRunResult set = result(setAge, AutomationRunStatus::applied, "Updated Age");
            set.renderedValue = QString::number(40 + i);
            // The last member says whether a run continues the one before it. The first run has no
            // predecessor, so it stays false there even in the chained pass.
            runs.append({ { set }, before, before,
                { TimeStamps::fromMilliseconds(startedMs + i), TimeStamps::fromMilliseconds(startedMs + i + 10), 10 },
                continues && i > 0 });
        }
        // Keeping 1 row with a slack of 0 cuts three rows down to the third run's.
        EXPECT_EQ(history().recordAutomationRunsAndPrune(runs, project, 1, 0), std::nullopt);
        // Chained, Ada's age goes 36, 40, 41, 42, so the surviving row has 41 as its old value.
        // Unchained, the third run starts from `before` again and has 36.
        EXPECT_EQ(runRows("rendered_value, old_raw_value, new_raw_value"),
            QStringList { continues ? "42|41|42" : "42|36|42" });
    }
}

TEST_F(AutomationRunHistory, pruningCutsToTheNewestRowsOnlyBeyondTheSlack)
{
    // A cut happens when the rows number more than keep plus slack, and then goes down to keep
    // itself. With 1000 and 200, 1200 rows all stay, while 1201 rows fall to 1000: ids 201 to
    // 1200. With 5 rows, keep 2 and slack -3, the limit is 2 and rows 3 and 4 stay; row 2 ties
    // with row 3 on started_at 1 and goes.
    const struct {
        int stored;
        qint64 keep;
        qint64 slack;
        qint64 left;
        const char* oldestLeft;
    } cases[] = {
        { 1200, 1000, 200, 1200, "000000000000" },
        // Rows 200 and 201 tie on started_at: the larger id stays.
        { 1201, 1000, 200, 1000, "000000000201" }, { 5, 2, -3, 2, "000000000003" }, // a negative slack counts as none
        { 3, -1, 0, 0, nullptr }, // a negative keep counts as none
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.stored);
        openDatabase().connection().execute("DELETE FROM automation_runs");
        insertRuns(check.stored);
        history().pruneAutomationRuns(project, check.keep, check.slack);
        // Rows come in insertion order, which is also id order here, so the first id belongs to
        // the oldest row left.
        const QStringList ids = runRows("id");
        EXPECT_EQ(ids.size(), check.left);
        // A null pointer marks the case where no row is left to compare.
        if (check.oldestLeft) {
            EXPECT_EQ(ids.value(0), QStringLiteral("00000000-0000-7000-8000-") + check.oldestLeft);
        }
    }
}

// Writes recorded together, each followed by its cut, against the same writes recorded and cut
// one after another: the same rows (times, steps, values) and the same last runs. Each run is
// one result with a time of its own, so which rows stay never rests on a random id.
TEST_F(AutomationRunHistory, writesRecordedTogetherLeaveWhatOneAfterAnotherLeaves)
{
    using Times = std::vector<qint64>;
    // With keep 4 and slack 2 a write cuts once more than 6 rows exist. In the first case 5 stored
    // and 3 new rows make 8, and 5, 10, 11, 12 stay. In the second, the first write leaves 6, 10,
    // 11, 12 and the next leaves 12, 20, 21, 22. Where new rows are older than stored ones, 50 to
    // 54 with 1, 2 and 60 leave 52, 53, 54, 60, so a row just recorded can be dropped by its own
    // write's cut.
    const struct {
        const char* name;
        Times stored; // started_at of each stored row; -1 stores a text time, which sorts above all
        std::vector<Times> writes; // started_at of each run of each write
        qint64 keep;
        qint64 slack;
    } cases[] = {
        { "a write cuts stored rows", { 1, 2, 3, 4, 5 }, { { 10, 11, 12 } }, 4, 2 },
        { "a later write cuts an earlier one's rows", { 1, 2, 3, 4, 5, 6 }, { { 10, 11, 12 }, { 20, 21, 22 } }, 4, 2 },
        { "only the second write cuts", { 1, 2, 3, 4, 5 }, { { 10 }, { 20 } }, 4, 2 },
        { "new rows older than the stored ones", { 50, 51, 52, 53, 54 }, { { 1, 2, 60 } }, 4, 2 },
        { "a write without results cuts too", { 1, 2, 3, 4, 5, 6, 7, 8 }, { {}, { 9 } }, 4, 2 },
        { "nothing to record", { 1, 2, 3, 4, 5, 6, 7, 8 }, { {} }, 4, 2 },
        { "ties go to the larger id", { 10, 10, 10, 10, 10 }, { { 10, 10 } }, 4, 2 },
        { "a stored time that is not a number", { 1, 2, 3, 4, -1 }, { { 10, 11 } }, 4, 2 },
        { "nothing kept", { 1, 2 }, { { 3, 4, 5, 6, 7 } }, 0, 2 },
        { "the new rows alone are kept", { 1, 2, 3, 4, 5 }, { { 10, 11, 12, 13, 14 } }, 4, 2 },
        { "the newest stored rows outlive more new rows than are kept", { 1, 2, 3, 30, 31 }, { { 10, 11, 12, 13, 14 } },
            4, 2 },
        { "a later write cuts what the first kept of the stored rows", { 1, 2, 3, 4, 15 },
            { { 10, 11, 12, 13, 14 }, { 20, 21, 22 } }, 4, 2 },
        { "no cut", { 1, 2 }, { { 3 }, { 4 } }, 4, 2 },
    };
    // Brings the database to the same starting point before each of the two ways of writing. The
    // last-run columns are cleared as well, or the second way could pass on values left by the
    // first.
    const auto prepare = [&](const Times& stored) {
        ProjectDatabase database = openDatabase();
        database.connection().execute("DELETE FROM automation_runs");
        database.connection().execute("UPDATE automations SET last_run_at = NULL, last_run_status = NULL");
        // Ids grow with the position, which settles ties among stored rows. The text "stored N"
        // names each row in the comparison, where ids are left out.
        for (size_t i = 0; i < stored.size(); ++i) {
            database.connection().execute("INSERT INTO automation_runs (id, automation_name, status, started_at, "
                                          "trigger_kind, action_kind, action_result_json) VALUES (?, 'Bulk', "
                                          "'succeeded', ?, 'recordUpdated', 'updateField', ?)",
                { SqlValue(QStringLiteral("00000000-0000-7000-8000-%1").arg(i, 12, 10, QLatin1Char('0'))),
                    stored[i] < 0 ? SqlValue(QStringLiteral("late")) : SqlValue(stored[i]),
                    SqlValue(QStringLiteral("stored %1").arg(i)) });
        }
    };
    // Takes a picture of the database that can be compared across both ways. Ids are not part of
    // it because they are made anew when a run is recorded.
    const auto table = [&] {
        QStringList rows = runRows("started_at, action_result_json, status, old_raw_value, new_raw_value");
        // Sorting makes the run rows independent of insertion order. It has to come before the
        // automation lines are appended, since those are already ordered by name.
        rows.sort();
        ProjectDatabase database = openDatabase();
        database.connection().query("SELECT name || '|' || ifnull(last_run_at, '') || '|' || ifnull(last_run_status, "
                                    "'') FROM automations ORDER BY name",
            {}, [&](const SqliteRow& row) { rows.append(row.text(0)); });
        return rows;
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.name);
        QList<QList<AutomationRunStore::Run>> writes;
        // Counts across the writes of a case, so each run gets a message and a value of its own:
        // "run 1" with 41, "run 2" with 42.
        int made = 0;
        for (const Times& times : check.writes) {
            QList<AutomationRunStore::Run> runs;
            for (const qint64 time : times) {
                // Odd runs apply Set age and even ones fail Notify, so both automations get a last
                // run once two runs are recorded, with different statuses.
                const bool second = ++made % 2 == 0;
                AutomationRunResult one = result(second ? notify : setAge,
                    second ? AutomationRunStatus::failed : AutomationRunStatus::applied,
                    QStringLiteral("run %1").arg(made));
                one.renderedValue = QString::number(40 + made);
                // The continues flag is left out, so each run starts from `before` and does not
                // depend on which earlier rows were cut.
                runs.append({ { one }, before, before,
                    { TimeStamps::fromMilliseconds(time), TimeStamps::fromMilliseconds(time + 5), 5 } });
            }
            writes.append(runs);
        }
        prepare(check.stored);
        // The reference way: each write is stored and cut before the next one begins, so a later
        // cut sees what the earlier one left.
        for (const QList<AutomationRunStore::Run>& runs : writes) {
            history().recordAutomationRuns(runs, project);
            history().pruneAutomationRuns(project, check.keep, check.slack);
        }
        const QStringList oneByOne = table();
        prepare(check.stored);
        // Takes the writes as nested lists, which keeps the boundaries between them. Flattened
        // into one write, the third case would look the same, but others would be cut at different
        // moments. An empty write still counts: 8 stored rows are cut to 4 before the run at 9 is
        // added.
        EXPECT_EQ(history().recordAutomationRunsAndPrune(writes, project, check.keep, check.slack), std::nullopt);
        EXPECT_EQ(table(), oneByOne);
    }
}

TEST_F(AutomationRunHistory, theLogReadsTheNewestRowsBack)
{
    // The rendered value is left unset here, so the 40 expected below has to come from the step's
    // template.
    AutomationRunResult applied = result(setAge, AutomationRunStatus::applied, "Updated Age");
    record({ applied });
    // Starting a minute later puts this run at the head of the log. It concerns the second person,
    // which the rendered greeting must follow.
    record({ result(notify, AutomationRunStatus::failed, "No channel", ProjectContentFixture::personRecord(1)) },
        startedMs + 60'000);

    const QList<AutomationRunLogItem> log = history().automationRunLog(project, 10);
    ASSERT_EQ(log.size(), 2);
    AutomationRunLogItem expected;
    // The id is made when the run is recorded, so it is copied from the row read. Members not set
    // here, such as the error message, must equal their defaults for the comparison to hold.
    expected.id = log[1].id;
    expected.automationID = setAge.id;
    expected.automationName = "Set age";
    expected.status = "succeeded";
    expected.startedAt = TimeStamps::fromMilliseconds(startedMs);
    expected.finishedAt = TimeStamps::fromMilliseconds(startedMs + 1500);
    expected.durationMS = 1500;
    expected.triggerKind = "recordUpdated";
    expected.triggerTableID = ProjectContentFixture::peopleID();
    expected.triggerRecordID = ProjectContentFixture::personRecord(0);
    expected.actionKind = "updateField";
    expected.targetTableID = ProjectContentFixture::peopleID();
    expected.targetRecordID = ProjectContentFixture::personRecord(0);
    expected.targetFieldID = ProjectContentFixture::peopleField(2);
    expected.renderedValue = "40"; // rendered from the step's template
    expected.oldRawValue = "36";
    expected.newRawValue = "40";
    EXPECT_EQ(log[1], expected);
    EXPECT_EQ(log[0].errorMessage, "No channel");
    // The field token is filled in from the triggering record: Grace here, where the same template
    // gives Ada for the first person.
    EXPECT_EQ(log[0].renderedValue, "Hello Grace");

    // A limit of 1 keeps the newest row; zero and negative limits give an empty log instead of an
    // unlimited one.
    EXPECT_EQ(history().automationRunLog(project, 1).value(0).id, log[0].id);
    EXPECT_TRUE(history().automationRunLog(project, 0).isEmpty());
    EXPECT_TRUE(history().automationRunLog(project, -1).isEmpty());

    // Damages the older row's id in the database, past the history's own writer.
    openDatabase().connection().execute(
        "UPDATE automation_runs SET id = 'not-an-id' WHERE id = ?", { SqlValue::uuid(log[1].id) });
    // One malformed id makes the whole read throw, though the newer row is still well formed. The
    // exception is caught by hand because its kind is checked too, which EXPECT_THROW would not
    // do.
    try {
        history().automationRunLog(project, 10);
        FAIL() << "a malformed id was read";
    } catch (const ProjectRepositoryError& error) {
        EXPECT_EQ(error.kind(), ProjectRepositoryError::Kind::projectNotFound);
    }
}

TEST(AutomationRunResultJSON, TextsAreWrittenAsTheJSONWriterWritesThem)
{
    // Covers what a JSON writer treats specially: quotes, backslashes, control characters with and
    // without a short escape, text beyond ASCII, a surrogate pair, a lone surrogate and a null
    // string.
    const QString texts[] = { QStringLiteral("Updated field"), QStringLiteral("say \"hi\""), QStringLiteral("a\\b"),
        QStringLiteral("line\nbreak\ttab"), QString(QChar(0x01)), QStringLiteral("caf\u00e9 \u20ac"),
        QString::fromUtf8("\xF0\x9F\x98\x80"), QString(QChar(0xD800)), QString() };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QJsonObject expected { { QStringLiteral("message"), text } };
        // Qt's own compact output is the measure, so the two must agree character for character.
        // Without outputs the object has just its message and no "outputs" key.
        EXPECT_EQ(AutomationRunStore::encodeActionResult(text, std::nullopt),
            QString::fromUtf8(QJsonDocument(expected).toJson(QJsonDocument::Compact)));
    }
    // Quotes inside an output value are escaped in the same way as those in the message.
    EXPECT_EQ(AutomationRunStore::encodeActionResult(QStringLiteral("ok"),
                  QMap<QString, QString> { { QStringLiteral("response"), QStringLiteral("\"x\"") } }),
        QStringLiteral("{\"message\":\"ok\",\"outputs\":{\"response\":\"\\\"x\\\"\"}}"));
}

} // namespace
