// The run-history writer: one row per result with the run's duration (never negative), the
// automation's last run, and nothing for a run without results.
#include "StoreFixture.h"

#include "Persistence/Connections/ProjectDatabase.h"
#include "Store/Services/AutomationRunHistoryWriter.h"
#include "Support/UuidText.h"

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

} // namespace
} // namespace zavovoz::testing
