// The run-history writer: one row per result with the run's duration (never negative), the
// automation's last run, and nothing for a run without results.
#include "StoreFixture.h"

#include "Automation/AutomationPass.h"
#include "Automation/AutomationTemplateRenderer.h"
#include "Persistence/Connections/ProjectDatabase.h"
#include "Store/AutomationRuns/AutomationPassApplier.h"
#include "Store/EditEngine/TableEditEngine.h"
#include "Store/Services/AutomationRunHistoryWriter.h"
#include "Support/UuidText.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTimeZone>

namespace zavovoz::testing {
namespace {

class AutomationRunHistory : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        Workbook workbook = repository->openProject(repository->createBlankProject());
        automation = Automation::fromJson(QJsonObject {
            { QStringLiteral("name"), QStringLiteral("Mark done") },
            { QStringLiteral("trigger"), QJsonObject { { QStringLiteral("kind"), QStringLiteral("recordUpdated") } } },
        });
        workbook.setAutomations({ automation });
        projectID = repository->createProject(workbook);
        before = repository->openProject(projectID);
    }

    AutomationRunHistorySnapshot snapshot(QList<AutomationRunResult> results, qint64 durationMs) const
    {
        AutomationRunHistorySnapshot run;
        run.projectID = projectID;
        run.trigger.eventKind = AutomationRunEventKind::manualRun;
        run.trigger.tableID = before.activeSheet().id();
        run.trigger.recordID = *before.activeSheet().recordID(3); // the second record
        run.beforeWorkbook = before;
        run.afterWorkbook = before;
        run.summary.matchedCount = results.size();
        run.summary.results = std::move(results);
        run.startedAt = QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc());
        run.finishedAt = run.startedAt.addMSecs(durationMs);
        return run;
    }

    AutomationRunResult result(const QUuid& automationID, AutomationRunStatus status, const QString& message) const
    {
        AutomationRunResult made;
        made.automationID = automationID;
        made.automationName = QStringLiteral("Name at run time");
        made.status = status;
        made.message = message;
        made.trigger = snapshot({}, 0).trigger;
        made.renderedValue = QStringLiteral("Done");
        return made;
    }

    // Rows as text, in a fixed order, read through a repository of its own.
    QStringList rows(const QString& sql)
    {
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
        ProjectDatabase database = fresh.openProjectDatabase(fresh.projectLocation(projectID).dbPath);
        QStringList texts;
        database.connection().query(sql, {}, [&](const SqliteRow& row) {
            QStringList columns;
            for (int column = 0; column < row.columnCount(); ++column)
                columns.append(row.columnType(column) == SqlValue::Type::null ? QStringLiteral("NULL")
                        : row.columnType(column) == SqlValue::Type::integer   ? QString::number(row.integer(column))
                                                                              : row.text(column));
            texts.append(columns.join(u'|'));
        });
        return texts;
    }

    Automation automation;
    QUuid projectID;
    Workbook before;
};

TEST_F(AutomationRunHistory, RecordsEachResultWithTheRunsDuration)
{
    AutomationRunHistoryWriter writer(repository->libraryPath());
    const QUuid gone = QUuid::createUuid();
    const struct {
        qint64 durationMs;
        QString stored;
    } cases[] = { { 1500, QStringLiteral("1500") }, { -250, QStringLiteral("0") } };
    for (const auto& run : cases) {
        writer
            .write(snapshot({ result(automation.id, AutomationRunStatus::applied, QStringLiteral("Updated Status")),
                                result(gone, AutomationRunStatus::failed, QStringLiteral("The field is gone")) },
                run.durationMs))
            .waitForFinished();
        EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT duration_ms FROM automation_runs WHERE finished_at = ")
                      + QString::number(1'700'000'000'000 + run.durationMs)),
            QStringList { run.stored });
    }

    const QString id = UuidText::format(automation.id);
    EXPECT_EQ(rows(QStringLiteral("SELECT automation_id, automation_name, status, trigger_kind, action_kind, "
                                  "target_record_id, rendered_value, error_message FROM automation_runs "
                                  "WHERE duration_ms = 1500 ORDER BY status")),
        (QStringList {
            QStringLiteral("NULL|Name at run time|failed|recordUpdated|updateField|NULL|Done|The field is gone"),
            QStringLiteral("%1|Mark done|succeeded|recordUpdated|updateField|NULL|Done|NULL").arg(id) }));
    EXPECT_EQ(rows(QStringLiteral("SELECT trigger_context_json, action_result_json FROM automation_runs "
                                  "WHERE duration_ms = 1500 AND status = 'succeeded'")),
        QStringList { QStringLiteral("{\"projectID\":\"%1\",\"eventKind\":\"manualRun\",\"rowOffset\":1}|"
                                     "{\"message\":\"Updated Status\"}")
                          .arg(UuidText::format(projectID)) });
    // The automation's last run is the one written last, at its finish time.
    EXPECT_EQ(rows(QStringLiteral("SELECT last_run_at, last_run_status FROM automations")),
        QStringList { QStringLiteral("1699999999750|succeeded") });
}

TEST_F(AutomationRunHistory, ARunWithoutResultsWritesNothing)
{
    AutomationRunHistoryWriter writer(repository->libraryPath());
    writer.write(snapshot({}, 1000)).waitForFinished();
    EXPECT_TRUE(rows(QStringLiteral("SELECT id FROM automation_runs")).isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT last_run_at FROM automations")), QStringList { QStringLiteral("NULL") });
}

TEST_F(AutomationRunHistory, AStoredRunIsNotReportedAsFailedWhenTheCutBackFails)
{
    AutomationRunHistoryWriter writer(repository->libraryPath());
    const AutomationRunResult one = result(automation.id, AutomationRunStatus::applied, QStringLiteral("Done"));
    writer.write(snapshot(QList<AutomationRunResult>(1200, one), 10)).waitForFinished();
    {
        // From now on the cut back fails in the file itself.
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
        ProjectDatabase database = fresh.openProjectDatabase(fresh.projectLocation(projectID).dbPath);
        database.connection().execute(QStringLiteral("CREATE TRIGGER keep_runs BEFORE DELETE ON automation_runs "
                                                     "BEGIN SELECT RAISE(ABORT, 'runs are kept'); END"),
            {});
    }
    QFuture<void> written = writer.write(snapshot({ one }, 20));
    EXPECT_NO_THROW(written.waitForFinished());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM automation_runs")), QStringList { QStringLiteral("1201") });
}

TEST_F(AutomationRunHistory, TheRunsOfOneWriteAreStoredTogether)
{
    AutomationRunHistoryWriter writer(repository->libraryPath());
    const AutomationRunResult one = result(automation.id, AutomationRunStatus::applied, QStringLiteral("Done"));
    writer
        .write(
            QList<AutomationRunHistorySnapshot> { snapshot({ one }, 10), snapshot({}, 0), snapshot({ one, one }, 30) })
        .waitForFinished();
    EXPECT_EQ(rows(QStringLiteral("SELECT duration_ms FROM automation_runs ORDER BY duration_ms")),
        (QStringList { QStringLiteral("10"), QStringLiteral("30"), QStringLiteral("30") }));
}

// The writer keeps the repository its first recording opened; one that could not be opened is
// not kept, so a later write opens the library again once it can be read.
TEST_F(AutomationRunHistory, AWriteAfterTheLibraryCouldNotBeOpenedIsRecorded)
{
    AutomationRunHistoryWriter writer(repository->libraryPath());
    const AutomationRunResult one = result(automation.id, AutomationRunStatus::applied, QStringLiteral("Done"));
    const QString library = repository->libraryPath();
    const QString aside = library + QStringLiteral(".aside");
    ASSERT_TRUE(QFile::rename(library, aside));
    ASSERT_TRUE(QDir().mkdir(library)); // a folder where the library file was: it cannot be opened
    EXPECT_ANY_THROW(writer.write(snapshot({ one }, 10)).waitForFinished());
    ASSERT_TRUE(QDir().rmdir(library));
    ASSERT_TRUE(QFile::rename(aside, library));

    writer.write(snapshot({ one }, 20)).waitForFinished();
    writer.write(snapshot({ one, one }, 30)).waitForFinished();
    EXPECT_EQ(rows(QStringLiteral("SELECT duration_ms FROM automation_runs ORDER BY duration_ms")),
        (QStringList { QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("30") }));
}

// Writes handed over while a hold lives wait for the ones that follow and are recorded together
// once it is let go: the table ends as three writes of 600 rows one after another leave it (the
// third cuts back to the newest 1000), and the rows that cut deletes are never written.
TEST_F(AutomationRunHistory, HeldWritesAreRecordedTogetherWithoutTheRowsTheirCutDeletes)
{
    AutomationRunHistoryWriter writer(repository->libraryPath());
    std::shared_ptr<void> hold = writer.holdWrites();
    const AutomationRunResult one = result(automation.id, AutomationRunStatus::applied, QStringLiteral("Done"));
    QList<QFuture<void>> written;
    for (int write = 0; write < 3; ++write) {
        AutomationRunHistorySnapshot run = snapshot(QList<AutomationRunResult>(600, one), 10);
        run.startedAt = run.startedAt.addSecs(write);
        run.finishedAt = run.startedAt.addMSecs(10);
        written.append(writer.write(run));
    }
    EXPECT_TRUE(writer.isWriting());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM automation_runs")), QStringList { QStringLiteral("0") });

    hold.reset();
    for (QFuture<void>& future : written)
        future.waitForFinished();
    EXPECT_FALSE(writer.isWriting());
    EXPECT_EQ(rows(QStringLiteral("SELECT started_at, COUNT(*) FROM automation_runs GROUP BY started_at "
                                  "ORDER BY started_at")),
        (QStringList { QStringLiteral("1700000001000|400"), QStringLiteral("1700000002000|600") }));
    EXPECT_EQ(rows(QStringLiteral("SELECT MAX(rowid) FROM automation_runs")), QStringList { QStringLiteral("1000") });
    EXPECT_EQ(rows(QStringLiteral("SELECT last_run_at, last_run_status FROM automations")),
        QStringList { QStringLiteral("1700000002010|succeeded") });
}

// A real pass over a three-record paste: two automations write one field of every record in
// turn (so each event's second row shows the first one's value as its old one), a third aims
// at a field that is gone, and a formula field reads the written one. The rows, every column
// but the generated id, are written exactly as listed, ids shown by name.
TEST_F(AutomationRunHistory, APassWritesEveryColumnOfItsRowsAsBefore)
{
    SpreadsheetSheet table;
    table.setId(QUuid::createUuid());
    table.setName(QStringLiteral("Leads"));
    table.setUsesHeaderRow(true);
    table.setColumnCountHint(4);
    table.setRowCountHint(4);
    const QStringList headers { QStringLiteral("Name"), QStringLiteral("Note"), QStringLiteral("Status"),
        QStringLiteral("Both") };
    for (qint64 column = 1; column <= 4; ++column)
        table.mutableCells().insert(CellAddress(1, column), Cell::fromRawValue(headers[column - 1]));
    for (qint64 row = 2; row <= 4; ++row) {
        for (qint64 column = 1; column <= 3; ++column)
            table.mutableCells().insert(
                CellAddress(row, column), Cell::fromRawValue(QStringLiteral("r%1c%2").arg(row).arg(column)));
        table.mutableCells().insert(CellAddress(row, 4), Cell::fromRawValue(QStringLiteral("=C%1&\"!\"").arg(row)));
    }
    table.ensureStableIdentifiers();
    const auto writing
        = [&](const QString& name, qint64 order, qint64 watched, const QUuid& target, const QString& value) {
              AutomationAction step = AutomationAction::make();
              step.isSelected = true;
              step.kind = AutomationActionKind::updateField;
              step.targetFieldID = target;
              step.valueTemplate = value;
              Automation made;
              made.id = QUuid::createUuid();
              made.name = name;
              made.isEnabled = true;
              made.order = order;
              made.trigger.kind = AutomationTriggerKind::recordUpdated;
              made.trigger.tableID = table.id();
              made.trigger.isSelected = true;
              made.trigger.watchedFieldIDs = QList<QUuid> { *table.fieldID(watched) };
              made.actions = { step };
              made.action = step;
              return made;
          };
    const QUuid status = *table.fieldID(3);
    const QList<Automation> automations {
        writing(QStringLiteral("Seen"), 1, 1, status,
            QStringLiteral("seen \"") + AutomationTemplateRenderer::fieldToken(*table.fieldID(1)) + u'"'),
        writing(QStringLiteral("Again"), 3, 2, status,
            QStringLiteral("again\t") + AutomationTemplateRenderer::fieldToken(*table.fieldID(2))),
        writing(QStringLiteral("Lost"), 2, 1, QUuid::createUuid(), QStringLiteral("x")),
    };
    // A record-creating automation that these edits never start makes the pass keep each
    // event's workbooks; without it each run goes on from the previous one's replay. A cut back
    // to the newest rows leaves the first runs unwritten but still replayed.
    AutomationAction create = AutomationAction::make();
    create.isSelected = true;
    create.kind = AutomationActionKind::createRecord;
    create.targetTableID = table.id();
    Automation creating;
    creating.id = QUuid::createUuid();
    creating.name = QStringLiteral("Creates");
    creating.isEnabled = true;
    creating.order = 4;
    creating.trigger.kind = AutomationTriggerKind::recordCreated;
    creating.trigger.tableID = table.id();
    creating.trigger.isSelected = true;
    creating.actions = { create };
    creating.action = create;
    const QStringList expected(QStringList {
        QStringLiteral("A1|Seen|succeeded|1700000000000|1700000000010|10|recordUpdated|T|NULL|R1|updateField|T|R1|"
                       "F3|seen \"p2/1\"|r2c3|NULL|seen "
                       "\"p2/"
                       "1\"|NULL|{\"projectID\":\"P\",\"eventKind\":\"recordUpdated\",\"rowOffset\":0}|{"
                       "\"message\":\"Updated field\",\"outputs\":{\"response\":\"seen \\\"p2/1\\\"\"}}|NULL"),
        QStringLiteral("A3|Lost|skipped|1700000000000|1700000000010|10|recordUpdated|T|NULL|R1|updateField|T|NULL|"
                       "F?|x|NULL|NULL|NULL|NULL|{\"projectID\":\"P\",\"eventKind\":\"recordUpdated\","
                       "\"rowOffset\":0}|{\"message\":\"Target field was deleted\"}|Target field was deleted"),
        QStringLiteral("A2|Again|succeeded|1700000000000|1700000000010|10|recordUpdated|T|NULL|R1|updateField|T|R1|"
                       "F3|again\tp2/2|seen "
                       "\"p2/1\"|NULL|again\tp2/"
                       "2|NULL|{\"projectID\":\"P\",\"eventKind\":\"recordUpdated\",\"rowOffset\":0}|{\"message\":"
                       "\"Updated field\",\"outputs\":{\"response\":\"again\\tp2/2\"}}|NULL"),
        QStringLiteral("A1|Seen|succeeded|1700000000000|1700000000020|20|recordUpdated|T|NULL|R2|updateField|T|R2|"
                       "F3|seen \"p3/1\"|r3c3|NULL|seen "
                       "\"p3/"
                       "1\"|NULL|{\"projectID\":\"P\",\"eventKind\":\"recordUpdated\",\"rowOffset\":1}|{"
                       "\"message\":\"Updated field\",\"outputs\":{\"response\":\"seen \\\"p3/1\\\"\"}}|NULL"),
        QStringLiteral("A3|Lost|skipped|1700000000000|1700000000020|20|recordUpdated|T|NULL|R2|updateField|T|NULL|"
                       "F?|x|NULL|NULL|NULL|NULL|{\"projectID\":\"P\",\"eventKind\":\"recordUpdated\","
                       "\"rowOffset\":1}|{\"message\":\"Target field was deleted\"}|Target field was deleted"),
        QStringLiteral("A2|Again|succeeded|1700000000000|1700000000020|20|recordUpdated|T|NULL|R2|updateField|T|R2|"
                       "F3|again\tp3/2|seen "
                       "\"p3/1\"|NULL|again\tp3/"
                       "2|NULL|{\"projectID\":\"P\",\"eventKind\":\"recordUpdated\",\"rowOffset\":1}|{\"message\":"
                       "\"Updated field\",\"outputs\":{\"response\":\"again\\tp3/2\"}}|NULL"),
        QStringLiteral("A1|Seen|succeeded|1700000000000|1700000000030|30|recordUpdated|T|NULL|R3|updateField|T|R3|"
                       "F3|seen \"p4/1\"|r4c3|NULL|seen "
                       "\"p4/"
                       "1\"|NULL|{\"projectID\":\"P\",\"eventKind\":\"recordUpdated\",\"rowOffset\":2}|{"
                       "\"message\":\"Updated field\",\"outputs\":{\"response\":\"seen \\\"p4/1\\\"\"}}|NULL"),
        QStringLiteral("A3|Lost|skipped|1700000000000|1700000000030|30|recordUpdated|T|NULL|R3|updateField|T|NULL|"
                       "F?|x|NULL|NULL|NULL|NULL|{\"projectID\":\"P\",\"eventKind\":\"recordUpdated\","
                       "\"rowOffset\":2}|{\"message\":\"Target field was deleted\"}|Target field was deleted"),
        QStringLiteral("A2|Again|succeeded|1700000000000|1700000000030|30|recordUpdated|T|NULL|R3|updateField|T|R3|"
                       "F3|again\tp4/2|seen "
                       "\"p4/1\"|NULL|again\tp4/"
                       "2|NULL|{\"projectID\":\"P\",\"eventKind\":\"recordUpdated\",\"rowOffset\":2}|{\"message\":"
                       "\"Updated field\",\"outputs\":{\"response\":\"again\\tp4/2\"}}|NULL") });
    // Split in two writes as a pass's chunks are, the cut keeping only the second's rows: the
    // first write's runs need no replay and leave nothing.
    enum class Written { keptWorkbooks, replayedOn, cutBack, cutAcrossWrites };
    for (const Written way :
        { Written::keptWorkbooks, Written::replayedOn, Written::cutBack, Written::cutAcrossWrites }) {
        SCOPED_TRACE(int(way));
        QList<Automation> stepping = automations;
        if (way == Written::keptWorkbooks)
            stepping.append(creating);
        const Workbook stored(1, QStringLiteral("History"), { table }, 0, stepping, {});
        const QUuid project = repository->createProject(stored);
        projectID = project; // what rows() reads

        QList<CellValueEditDescriptor> paste;
        QList<CellAddress> addresses;
        for (qint64 row = 2; row <= 4; ++row) {
            for (qint64 column = 1; column <= 2; ++column) {
                const CellAddress address(row, column);
                paste.append({ address, QStringLiteral("p%1/%2").arg(row).arg(column), table.recordID(row),
                    table.fieldID(column) });
                addresses.append(address);
            }
        }
        Workbook pasted = stored;
        TableEditEngine::applyCellValues(paste, pasted, FormulaEvaluationContext::empty());
        const QDateTime startedAt = QDateTime::fromMSecsSinceEpoch(1700000000000, QTimeZone::utc());
        AutomationPassRequest request;
        request.projectID = project;
        request.workbook = pasted;
        request.beforeSheet = table;
        request.changedAddresses = addresses;
        request.triggerIndex = ChangedCellAutomationTriggerIndex::fromAutomations(pasted.automations());
        request.startedAt = startedAt;
        const std::optional<AutomationPassResult> result
            = AutomationPass({}, [](const AutomationAction&) { return false; }).run(request);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->keepsEventWorkbooks, way == Written::keptWorkbooks);
        QList<AutomationRunHistorySnapshot> runs = AutomationPassApplier::historyRuns(*result);
        ASSERT_EQ(runs.size(), 3);
        for (qsizetype i = 0; i < runs.size(); ++i)
            runs[i].finishedAt = startedAt.addMSecs(10 * (i + 1));
        const bool cuts = way == Written::cutBack || way == Written::cutAcrossWrites;
        const qsizetype kept = way == Written::cutAcrossWrites ? 3 : 4;
        if (cuts) {
            QList<QList<AutomationRunStore::Run>> writes(1);
            for (qsizetype i = 0; i < runs.size(); ++i) {
                const AutomationRunHistorySnapshot& run = runs[i];
                if (way == Written::cutAcrossWrites && i == 2)
                    writes.append(QList<AutomationRunStore::Run>());
                writes.last().append({ run.summary.results, run.beforeWorkbook, run.afterWorkbook,
                    { run.startedAt, run.finishedAt, run.startedAt.msecsTo(run.finishedAt) },
                    run.continuesPrevious && !writes.last().isEmpty() });
            }
            EXPECT_EQ(
                repository->automationRuns().recordAutomationRunsAndPrune(writes, project, kept, 0), std::nullopt);
        } else {
            AutomationRunHistoryWriter::record(*repository, runs);
        }

        QHash<QString, QString> names { { UuidText::format(project), QStringLiteral("P") },
            { UuidText::format(table.id()), QStringLiteral("T") } };
        for (qint64 i = 1; i <= 3; ++i) {
            names.insert(UuidText::format(*table.recordID(i + 1)), QStringLiteral("R%1").arg(i));
            names.insert(UuidText::format(*table.fieldID(i)), QStringLiteral("F%1").arg(i));
            names.insert(UuidText::format(automations[i - 1].id), QStringLiteral("A%1").arg(i));
        }
        names.insert(UuidText::format(*automations[2].action.targetFieldID), QStringLiteral("F?"));
        const auto named = [&](QStringList texts) {
            for (QString& text : texts) {
                for (auto name = names.cbegin(); name != names.cend(); ++name)
                    text.replace(name.key(), name.value());
            }
            return texts;
        };
        const QStringList ids = rows(QStringLiteral("SELECT id FROM automation_runs ORDER BY rowid"));
        for (const QString& id : ids)
            EXPECT_EQ(id, UuidText::format(QUuid::fromString(id)));
        const QStringList written = named(
            rows(QStringLiteral("SELECT automation_id, automation_name, status, started_at, finished_at, "
                                "duration_ms, trigger_kind, trigger_table_id, trigger_field_id, trigger_record_id, "
                                "action_kind, target_table_id, target_record_id, target_field_id, rendered_value, "
                                "old_raw_value, old_computed_value, new_raw_value, new_computed_value, "
                                "trigger_context_json, action_result_json, error_message "
                                "FROM automation_runs ORDER BY rowid")));
        if (!cuts) {
            EXPECT_EQ(written, expected);
        } else {
            // The rows of one pass start together, so which the cut keeps follows their ids;
            // whichever they are, each is written as listed, in the listed order.
            ASSERT_EQ(written.size(), kept);
            qsizetype next = 0;
            for (const QString& row : written) {
                while (next < expected.size() && expected[next] != row)
                    ++next;
                EXPECT_LT(next, expected.size()) << row.toStdString();
                ++next;
            }
        }
        EXPECT_EQ(
            named(rows(QStringLiteral(
                "SELECT id, last_run_at, last_run_status FROM automations WHERE name <> 'Creates' ORDER BY name"))),
            (QStringList { QStringLiteral("A2|1700000000030|succeeded"), QStringLiteral("A3|1700000000030|skipped"),
                QStringLiteral("A1|1700000000030|succeeded") }));
    }
}

} // namespace
} // namespace zavovoz::testing
