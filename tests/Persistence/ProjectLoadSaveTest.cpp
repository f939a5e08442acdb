// Whole-project round trips on real files, loading edge cases, the full rewrite, and the
// refusal to rewrite tables whose records were never loaded.

#include "ProjectContentFixture.h"

#include "Model/AICellResult.h"
#include "Model/SelectCellValue.h"
#include "Persistence/Repository/ProjectReader.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Persistence/Stored/RowReaders.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using zavovoz::testing::ProjectContentFixture;

namespace {

class ProjectLoadSave : public ::testing::Test {
protected:
    qint64 count(const QUuid& project, const QString& sql, const QList<SqlValue>& bindings = {})
    {
        return ProjectContentFixture::count(repository, project, sql, bindings);
    }

    void execute(const QUuid& project, const QString& sql, const QList<SqlValue>& bindings = {})
    {
        ProjectDatabase database
            = repository.openProjectDatabase(ProjectContentFixture::databasePath(repository, project));
        database.connection().execute(sql, bindings);
    }

    QHash<QUuid, qint64> recordTimes(const QUuid& project, const char* column)
    {
        ProjectDatabase database
            = repository.openProjectDatabase(ProjectContentFixture::databasePath(repository, project));
        QHash<QUuid, qint64> times;
        database.connection().query(QStringLiteral("SELECT id, ") + column + " FROM records", {},
            [&](const SqliteRow& row) { times.insert(*UuidText::parse(row.text(0)), RowReaders::rowInt(row, 1)); });
        return times;
    }

    // The records-free workbook a window shows from an open shell: header rows, fields,
    // views, and no record ids.
    static Workbook shellWorkbook(const ProjectOpenShell& shell)
    {
        QList<SpreadsheetSheet> sheets;
        for (const ProjectTableSummary& summary : shell.tables) {
            SpreadsheetSheet::CellMap cells;
            QMap<qint64, SheetColumnType> types;
            QMap<qint64, FieldOptions> options;
            QList<QUuid> fieldIDs;
            for (qsizetype i = 0; i < summary.fields.size(); ++i) {
                const TableDataField& field = summary.fields.at(i);
                cells.insert(CellAddress(1, i + 1), Cell::fromRawValue(field.name));
                types.insert(i + 1, field.type);
                if (field.options && !field.options->isEmpty())
                    options.insert(i + 1, *field.options);
                fieldIDs.append(field.id);
            }
            sheets.append(SpreadsheetSheet(summary.id, summary.name, cells, 32, summary.fields.size(), {}, types,
                fieldIDs, {}, options, true, summary.views, summary.activeViewID));
        }
        Workbook workbook(1, shell.name, sheets, 0, shell.automations, {});
        for (SpreadsheetSheet& sheet : workbook.mutableSheets()) {
            sheet.setRecordsLoaded(false);
            sheet.setRecordIDs({});
            // Normalising again must not invent records for the unloaded table.
            sheet.ensureStableIdentifiers();
        }
        return workbook;
    }

    // Records 1..count of People, stored in the reverse of their row order, each with the
    // first two fields' cells from SQL expressions of i.
    void addPeopleRows(const QUuid& project, int count, const QString& first, const QString& second)
    {
        const SqlValue people = SqlValue::uuid(ProjectContentFixture::peopleID());
        const QString numbers = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
            + QString::number(count) + ") ";
        const QString record = "printf('00000000-0000-7000-9000-%012d', i)";
        execute(project,
            numbers + "INSERT INTO records (id, table_id, order_index, created_at, updated_at) SELECT " + record
                + ", ?, 10000 - i, 1, 1 FROM n",
            { people });
        execute(project,
            numbers
                + "INSERT INTO cells (id, table_id, record_id, field_id, raw_value, created_at, updated_at) "
                  "SELECT printf('00000000-0000-7000-a000-%012d', i), ?1, "
                + record + ", ?2, " + first
                + ", 1, 1 FROM n UNION ALL SELECT printf('00000000-0000-7000-b000-%012d', i), ?1, " + record + ", ?3, "
                + second + ", 1, 1 FROM n",
            { people, SqlValue::uuid(ProjectContentFixture::peopleField(1)),
                SqlValue::uuid(ProjectContentFixture::peopleField(2)) });
    }

    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
};

void expectSameTable(const SpreadsheetSheet& expected, const SpreadsheetSheet& actual)
{
    EXPECT_EQ(expected.id(), actual.id());
    EXPECT_EQ(expected.name(), actual.name());
    EXPECT_EQ(expected.rowCountHint(), actual.rowCountHint());
    EXPECT_EQ(expected.columnCountHint(), actual.columnCountHint());
    EXPECT_EQ(expected.fieldIDs(), actual.fieldIDs());
    EXPECT_EQ(expected.recordIDs(), actual.recordIDs());
    EXPECT_EQ(expected.columnTypes(), actual.columnTypes());
    EXPECT_EQ(expected.columnWidths(), actual.columnWidths());
    EXPECT_EQ(expected.fieldOptions(), actual.fieldOptions());
    EXPECT_EQ(expected.usesHeaderRow(), actual.usesHeaderRow());
    EXPECT_EQ(expected.activeViewID(), actual.activeViewID());
    EXPECT_EQ(expected.views(), actual.views());
    for (auto cell = expected.cells().cbegin(); cell != expected.cells().cend(); ++cell)
        EXPECT_EQ(cell.value(), actual.cells().value(cell.key()))
            << "missing or different " << cell.key().a1Reference().toStdString();
    for (auto cell = actual.cells().cbegin(); cell != actual.cells().cend(); ++cell)
        EXPECT_TRUE(expected.cells().contains(cell.key())) << "unexpected " << cell.key().a1Reference().toStdString();
}

TEST_F(ProjectLoadSave, richProjectRoundTripsWithItsDerivedCells)
{
    const Workbook original = ProjectContentFixture::richWorkbook();
    const QUuid project = repository.createProject(original);
    const Workbook loaded = ProjectContentFixture::withFixedViewTimes(repository.loadWorkbook(project));

    Workbook expected = ProjectContentFixture::withFixedViewTimes(original);
    SpreadsheetSheet people = expected.sheets().at(0);
    SpreadsheetSheet projects = expected.sheets().at(1);
    // Derived on load: link texts from both sides, the lookup, and the record times.
    people.mutableCells().insert(CellAddress(2, 11), Cell("Apollo", QString("Apollo")));
    people.mutableCells().insert(CellAddress(3, 11), Cell("Zeus, Apollo", QString("Zeus, Apollo")));
    projects.mutableCells().insert(CellAddress(2, 2), Cell("Ada, Grace", QString("Ada, Grace")));
    projects.mutableCells().insert(CellAddress(3, 2), Cell("Grace", QString("Grace")));
    projects.mutableCells().insert(CellAddress(2, 3), Cell("36, 45", QString("36, 45")));
    projects.mutableCells().insert(CellAddress(3, 3), Cell("45", QString("45")));
    const QHash<QUuid, qint64> created = recordTimes(project, "created_at");
    const QHash<QUuid, qint64> updated = recordTimes(project, "updated_at");
    const auto iso = [](qint64 ms) {
        const QString text = TimeStamps::fromMilliseconds(ms).toUTC().toString(Qt::ISODate);
        return Cell(text, text);
    };
    for (qsizetype i = 0; i < people.recordIDs().size(); ++i)
        people.mutableCells().insert(CellAddress(i + 2, 12), iso(created.value(people.recordIDs().at(i))));
    for (qsizetype i = 0; i < projects.recordIDs().size(); ++i)
        projects.mutableCells().insert(CellAddress(i + 2, 4), iso(updated.value(projects.recordIDs().at(i))));

    EXPECT_EQ(loaded.name(), "Lab notes");
    EXPECT_EQ(loaded.activeSheetIndex(), 1);
    // A save stamps every automation with its own time, and a legacy step that is not in the
    // step list is rebuilt from the columns under a fresh id.
    const auto comparable = [](QList<Automation> automations) {
        for (Automation& automation : automations) {
            automation.updatedAt = QDateTime();
            if (automation.actions.isEmpty())
                automation.action.id = QUuid();
        }
        return automations;
    };
    EXPECT_EQ(
        comparable(loaded.automations()), comparable(ProjectReader::normalizedAutomationOrder(original.automations())));
    // Lists of equal positions come in the order of their fresh row ids.
    const auto bySource = [](QList<WorkbookRecordLink> links) {
        std::sort(links.begin(), links.end(), [](const WorkbookRecordLink& a, const WorkbookRecordLink& b) {
            return UuidText::format(a.sourceRecordID) < UuidText::format(b.sourceRecordID);
        });
        return links;
    };
    EXPECT_EQ(bySource(loaded.recordLinks()), bySource(original.recordLinks()));
    ASSERT_EQ(loaded.sheets().size(), 2);
    expectSameTable(people, loaded.sheets().at(0));
    expectSameTable(projects, loaded.sheets().at(1));
    EXPECT_EQ(loaded.sheets().at(0).cells().value(CellAddress(2, 9)).computedValue(), QString("72"));

    // A second save of the loaded workbook changes nothing that a load shows.
    repository.saveWorkbookFully(loaded, project, {});
    EXPECT_EQ(ProjectContentFixture::withFixedViewTimes(repository.loadWorkbook(project)), loaded);
}

TEST_F(ProjectLoadSave, aWholeWriteRewritesSelectTextButKeepsWhatACanonicalSelectCellHolds)
{
    // An AI answer on a select cell whose text is already canonical survives both whole
    // writes, as it survives a save of the table; a text that changes becomes a plain cell.
    Workbook workbook = ProjectContentFixture::richWorkbook();
    SpreadsheetSheet& people = workbook.mutableSheets()[0];
    Cell answered = people.cells().value(CellAddress(2, 7));
    answered.setAiResult(
        AICellResult("hash", "Red", "model-1", LocalAIRuntime::mock, TimeStamps::fromMilliseconds(1700000000000)));
    people.mutableCells().insert(CellAddress(2, 7), answered);
    Cell spelled = Cell::fromRawValue("blue");
    spelled.setAiResult(answered.aiResult());
    people.mutableCells().insert(CellAddress(3, 7), spelled);

    const QUuid project = repository.createProject(workbook);
    for (const char* road : { "first write", "full rewrite" }) {
        SCOPED_TRACE(road);
        if (QByteArray(road) == "full rewrite")
            repository.saveWorkbookFully(repository.loadWorkbook(project), project, {});
        const SpreadsheetSheet loaded = repository.loadWorkbook(project).sheets().at(0);
        EXPECT_EQ(loaded.rawValue(2, 7), "Red");
        EXPECT_EQ(loaded.cells().value(CellAddress(2, 7)).aiResult(), answered.aiResult());
        EXPECT_EQ(loaded.rawValue(3, 7), "Blue");
        EXPECT_FALSE(loaded.cells().value(CellAddress(3, 7)).aiResult());
    }
}

TEST_F(ProjectLoadSave, aTableFromAnOpenShellIsNeverRewrittenWhole)
{
    const QUuid project = repository.createProject(ProjectContentFixture::richWorkbook());
    const Workbook before = ProjectContentFixture::withFixedViewTimes(repository.loadWorkbook(project));
    const ProjectOpenShell shell = repository.loadOpenShell(project);
    ASSERT_EQ(shell.tables.size(), 2);
    EXPECT_EQ(shell.tables.at(0).recordCount, 31);
    // Read for a window's opening, the shell leaves the counts out and is otherwise the same.
    ProjectOpenShell uncounted = shell;
    for (ProjectTableSummary& table : uncounted.tables)
        table.recordCount = 0;
    EXPECT_EQ(repository.loadOpenShell(project, ShellRecordCounts::leftOut), uncounted);

    Workbook renamed = shellWorkbook(shell);
    renamed.mutableSheets()[0].setName("Humans");
    ProjectDirtySet dirty;
    dirty.requiresFullSave = true;
    try {
        repository.saveWorkbook(renamed, project, dirty);
        FAIL() << "a full rewrite of a shell table was not refused";
    } catch (const ProjectRepositoryError& error) {
        EXPECT_EQ(error.kind(), ProjectRepositoryError::Kind::recordNotFound);
    }
    EXPECT_EQ(ProjectContentFixture::withFixedViewTimes(repository.loadWorkbook(project)), before);

    // What the shell does hold can still be saved table by table: a renamed field.
    Workbook fieldRenamed = shellWorkbook(shell);
    fieldRenamed.mutableSheets()[0].mutableCells()[CellAddress(1, 2)] = Cell::fromRawValue("Years");
    ProjectDirtySet fieldDirty;
    fieldDirty.tableID = ProjectContentFixture::peopleID();
    fieldDirty.changedFields = { ProjectContentFixture::peopleField(2) };
    repository.saveWorkbook(fieldRenamed, project, fieldDirty);
    const Workbook after = repository.loadWorkbook(project);
    EXPECT_EQ(after.sheets().at(0).rawValue(1, 2), "Years");
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM records"), 62);
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM record_links"), 3);
    EXPECT_EQ(after.sheets().at(0).cells().size(), before.sheets().at(0).cells().size());
}

TEST_F(ProjectLoadSave, recordRowsFollowTheStoredRecords)
{
    SpreadsheetSheet forty = ProjectRepository::makeStarterTable();
    forty.setRowCountHint(41);
    forty.ensureStableIdentifiers();
    const QUuid project = repository.createProject(Workbook(1, "Rows", { forty }, 0, {}, {}));
    execute(project, "UPDATE records SET order_index = 0"); // equal positions keep id order
    const SpreadsheetSheet loaded = repository.loadWorkbook(project).sheets().at(0);
    EXPECT_EQ(loaded.rowCountHint(), 41);
    QList<QUuid> sorted = forty.recordIDs();
    std::sort(sorted.begin(), sorted.end(),
        [](const QUuid& a, const QUuid& b) { return UuidText::format(a) < UuidText::format(b); });
    EXPECT_EQ(loaded.recordIDs(), sorted);

    execute(project, "UPDATE app_tables SET deleted_at = 1");
    const Workbook empty = repository.loadWorkbook(project);
    ASSERT_EQ(empty.sheets().size(), 1);
    const SpreadsheetSheet& placeholder = empty.sheets().at(0);
    EXPECT_EQ(placeholder.name(), "Table");
    EXPECT_EQ(placeholder.columnCountHint(), 1);
    EXPECT_TRUE(placeholder.cells().isEmpty());
    EXPECT_EQ(placeholder.activeView().name, "All");
    EXPECT_EQ(placeholder.recordIDs().size(), 31);
    EXPECT_NE(repository.loadWorkbook(project).sheets().at(0).id(), placeholder.id());
}

TEST_F(ProjectLoadSave, storedRowsThatReferToNothingOrLieAreRepairedOnLoad)
{
    const QUuid project = repository.createProject(ProjectContentFixture::richWorkbook());
    const SqlValue person = SqlValue::uuid(ProjectContentFixture::personRecord(2));
    const SqlValue projectsField = SqlValue::uuid(ProjectContentFixture::projectsField(2));
    // A select cell with a stale computed value, a created-at cell and a link cell of a record
    // without links, a view of an unknown type with a negative frozen count, and an active
    // table that was deleted.
    execute(project, "UPDATE cells SET computed_value = 'stale' WHERE field_id = ?",
        { SqlValue::uuid(ProjectContentFixture::peopleField(7)) });
    execute(project,
        "INSERT INTO cells (id, table_id, record_id, field_id, raw_value, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, 'typed over', 1, 1), (?, ?, ?, ?, 'kept', 1, 1)",
        { UuidText::createOrderedText(), SqlValue::uuid(ProjectContentFixture::peopleID()), person,
            SqlValue::uuid(ProjectContentFixture::peopleField(12)), UuidText::createOrderedText(),
            SqlValue::uuid(ProjectContentFixture::peopleID()), person,
            SqlValue::uuid(ProjectContentFixture::peopleField(11)) });
    execute(project, "UPDATE table_views SET view_type = 'timeline', frozen_column_count = -3 WHERE name = 'All'");
    execute(project, "UPDATE project_meta SET active_table_id = ?", { SqlValue::uuid(QUuid::createUuid()) });

    const Workbook loaded = repository.loadWorkbook(project);
    EXPECT_EQ(loaded.activeSheetIndex(), 0);
    const SpreadsheetSheet& people = loaded.sheets().at(0);
    EXPECT_EQ(people.cells().value(CellAddress(2, 7)), Cell::fromRawValue("Red"));
    EXPECT_EQ(people.cells().value(CellAddress(4, 11)), Cell::fromRawValue("kept"));
    EXPECT_TRUE(people.rawValue(4, 12).endsWith('Z'));
    EXPECT_EQ(people.views().at(0).type, SheetViewType::grid);
    EXPECT_EQ(people.views().at(0).frozenColumnCount, 0);

    // A select cell shows the labels of the options its typed value names.
    execute(project,
        "UPDATE cells SET raw_value = 'whatever', typed_value_json = ? WHERE field_id = ? AND record_id = ?",
        { QString(R"({"optionIDs":["%1","%2"]})")
                .arg(UuidText::format(people.fieldOptions().value(8).select->options.at(1).id),
                    UuidText::format(people.fieldOptions().value(8).select->options.at(0).id)),
            SqlValue::uuid(ProjectContentFixture::peopleField(8)),
            SqlValue::uuid(ProjectContentFixture::personRecord(0)) });
    EXPECT_EQ(repository.loadWorkbook(project).sheets().at(0).rawValue(2, 8), "B, A");
}

TEST_F(ProjectLoadSave, anUnreadableAIResultFailsTheLoadAndLogsIt)
{
    const QUuid project = repository.createProject(ProjectContentFixture::richWorkbook());
    execute(project, "UPDATE cells SET ai_result_json = 'not json' WHERE ai_result_json IS NOT NULL");
    ::testing::internal::CaptureStderr();
    EXPECT_ANY_THROW(repository.loadWorkbook(project));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[Zavovoz][ProjectRepository] Project load failed project_id="
                  + UuidText::format(project).toStdString() + " path="),
        std::string::npos)
        << log;
    EXPECT_THROW(repository.loadWorkbook(QUuid::createUuid()), ProjectRepositoryError);

    // The open shell reports its failure to its caller alone.
    execute(project, "UPDATE fields SET options_json = 'not json' WHERE rowid = (SELECT MIN(rowid) FROM fields)");
    ::testing::internal::CaptureStderr();
    EXPECT_ANY_THROW(repository.loadOpenShell(project));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(ProjectLoadSave, aCellRowWhoseOwnIdentifierIsNotOneFailsTheLoad)
{
    // A table no link reaches, whose cells are placed straight into it.
    SpreadsheetSheet plain = ProjectRepository::makeStarterTable();
    plain.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ada")));
    const QUuid project = repository.createProject(Workbook(1, QStringLiteral("Plain"), { plain }, 0, {}, {}));
    ASSERT_EQ(count(project, "SELECT COUNT(*) FROM cells"), 1);
    execute(project, "UPDATE cells SET id = 'not-an-id' WHERE rowid = (SELECT MIN(rowid) FROM cells)");
    try {
        ::testing::internal::CaptureStderr();
        repository.loadWorkbook(project);
        ::testing::internal::GetCapturedStderr();
        FAIL() << "a damaged cell identifier was read";
    } catch (const ProjectRepositoryError& error) {
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(error.kind(), ProjectRepositoryError::Kind::projectNotFound);
    }
}

TEST_F(ProjectLoadSave, anAutomationWhoseConfigurationNoLongerReadsLoadsNotRunnableAndSavesKeepItsBytes)
{
    Workbook workbook = ProjectContentFixture::richWorkbook();
    const QUuid project = repository.createProject(workbook);
    const QString unreadable = QStringLiteral(R"({"trigger":5,"name":"Nightly"})");
    const QString id = QStringLiteral("66666666-6666-6666-6666-666666666666");
    execute(project,
        "INSERT INTO automations (id, name, is_enabled, order_index, trigger_kind, action_kind, config_json, "
        "created_at, updated_at) VALUES (?, 'Nightly', 1, 99, '', '', ?, 1, 1)",
        { SqlValue(id), SqlValue(unreadable) });

    const Workbook loaded = repository.loadWorkbook(project);
    ASSERT_EQ(loaded.automations().size(), workbook.automations().size() + 1);
    const Automation& nightly = loaded.automations().constLast();
    EXPECT_EQ(UuidText::format(nightly.id), id);
    EXPECT_EQ(nightly.name, "Nightly");
    ASSERT_TRUE(nightly.unreadableConfiguration.has_value());
    EXPECT_FALSE(nightly.unreadableConfiguration->validation().isRunnable);
    EXPECT_EQ(nightly.unreadableConfiguration->storedBytes, unreadable.toUtf8());
    repository.saveWorkbookFully(loaded, project, {});
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM automations WHERE id = ? AND config_json = ? AND deleted_at IS NULL",
                  { SqlValue(id), SqlValue(unreadable) }),
        1);
    EXPECT_EQ(
        count(project, "SELECT COUNT(*) FROM automations WHERE deleted_at IS NULL"), workbook.automations().size() + 1);
}

TEST_F(ProjectLoadSave, theFullRewriteStoresNormalisedNamesAndRemovesWhatTheWorkbookDropped)
{
    Workbook workbook = ProjectContentFixture::richWorkbook();
    const QUuid project = repository.createProject(workbook);
    const QHash<QUuid, qint64> createdBefore = recordTimes(project, "created_at");

    workbook.setName("   ");
    workbook.setActiveSheetIndex(7);
    workbook.mutableSheets()[0].setName(" \n ");
    workbook.mutableSheets()[0].mutableCells()[CellAddress(1, 3)] = Cell::fromRawValue("  ");
    // Owner stops being a link field, and the Projects table goes away.
    workbook.mutableSheets()[0].mutableColumnTypes()[11] = SheetColumnType::text;
    workbook.mutableSheets()[0].mutableFieldOptions().remove(11);
    workbook.mutableSheets().removeAt(1);
    const QUuid touched = ProjectContentFixture::personRecord(0);
    repository.saveWorkbookFully(workbook, project, { touched });

    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM project_meta WHERE name = 'Untitled' AND active_table_id = ?",
                  { SqlValue::uuid(ProjectContentFixture::peopleID()) }),
        1);
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM app_tables WHERE name = 'Table'"), 1);
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM fields WHERE name = 'Field 3'"), 1);
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM fields WHERE table_id = ?",
                  { SqlValue::uuid(ProjectContentFixture::projectsID()) }),
        0);
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM records"), 31);
    EXPECT_EQ(count(project, "SELECT COUNT(*) FROM record_links"), 0);
    const QHash<QUuid, qint64> createdAfter = recordTimes(project, "created_at");
    const QHash<QUuid, qint64> updatedAfter = recordTimes(project, "updated_at");
    for (auto record = createdAfter.cbegin(); record != createdAfter.cend(); ++record) {
        EXPECT_EQ(record.value(), createdBefore.value(record.key()));
        EXPECT_EQ(updatedAfter.value(record.key()) > record.value(), record.key() == touched);
    }
    EXPECT_EQ(repository.projectLocation(project).name, "Untitled");
}

TEST_F(ProjectLoadSave, theFullRewriteLeavesRowsThatHoldTheirCellAndBringsTheRestInLine)
{
    Workbook workbook = ProjectContentFixture::richWorkbook();
    const QUuid project = repository.createProject(workbook);
    struct Row {
        QString id;
        qint64 version = 0;
        qint64 updatedAt = 0;
        QString raw;
        bool clean = false; // no error value, not marked deleted
    };
    const auto rowOf = [&](int record, int column) {
        ProjectDatabase database
            = repository.openProjectDatabase(ProjectContentFixture::databasePath(repository, project));
        std::optional<Row> row;
        database.connection().queryFirst("SELECT id, version, updated_at, raw_value, error_value IS NULL AND "
                                         "deleted_at IS NULL FROM cells WHERE record_id = ? AND field_id = ?",
            { SqlValue::uuid(ProjectContentFixture::personRecord(record)),
                SqlValue::uuid(ProjectContentFixture::peopleField(column)) },
            [&](const SqliteRow& r) {
                row = Row { r.text(0), RowReaders::rowInt(r, 1), RowReaders::rowInt(r, 2), r.text(3),
                    RowReaders::rowInt(r, 4) == 1 };
            });
        return row;
    };
    const auto everyRow = [&] {
        ProjectDatabase database
            = repository.openProjectDatabase(ProjectContentFixture::databasePath(repository, project));
        QStringList rows;
        database.connection().query(
            "SELECT id, version, updated_at FROM cells ORDER BY id", {}, [&](const SqliteRow& r) {
                rows.append(r.text(0) + "|" + QString::number(r.integer(1)) + "|" + QString::number(r.integer(2)));
            });
        return rows;
    };

    // Saving what the file already holds writes no cell row.
    workbook = repository.openProject(project);
    repository.saveWorkbookFully(workbook, project, {});
    const QStringList saved = everyRow();
    ASSERT_FALSE(saved.isEmpty());
    repository.saveWorkbookFully(workbook, project, {});
    EXPECT_EQ(everyRow(), saved);

    // Rows the file holds apart from the workbook, then edits of the workbook.
    const auto key = [](int record, int column) {
        return QList<SqlValue> { SqlValue::uuid(ProjectContentFixture::personRecord(record)),
            SqlValue::uuid(ProjectContentFixture::peopleField(column)) };
    };
    execute(project, "UPDATE cells SET deleted_at = 5 WHERE record_id = ? AND field_id = ?", key(1, 1));
    execute(project, "UPDATE cells SET error_value = 'x' WHERE record_id = ? AND field_id = ?", key(1, 2));
    execute(project,
        "INSERT INTO cells (id, table_id, record_id, field_id, raw_value, created_at, updated_at) VALUES (?, ?, ?, ?, "
        "'stray', 0, 0)",
        QList<SqlValue> { SqlValue::uuid(QUuid::createUuid()), SqlValue::uuid(ProjectContentFixture::peopleID()) }
            + key(2, 4));
    const std::optional<Row> before[] = { rowOf(0, 1), rowOf(0, 2), rowOf(1, 1), rowOf(1, 2) };
    SpreadsheetSheet& people = workbook.mutableSheets()[0];
    Cell renamed = people.cells().value(CellAddress(2, 1));
    renamed.rawValue = QStringLiteral("Ada King");
    people.mutableCells()[CellAddress(2, 1)] = renamed;
    people.mutableCells().remove(CellAddress(3, 7));
    people.mutableCells()[CellAddress(4, 3)] = Cell::fromRawValue("2001-02-03");
    repository.saveWorkbookFully(workbook, project, {});

    struct Case {
        const char* name;
        int record;
        int column;
        std::optional<qsizetype> before; // the row it had, kept under the same id
        qint64 versionStep;
        const char* raw; // nullptr: no row
    };
    const Case cases[] = {
        { "edited", 0, 1, 0, 1, "Ada King" },
        { "untouched", 0, 2, 1, 0, "36" },
        { "marked deleted in the file", 1, 1, 2, 1, "Grace" },
        { "an error value in the file", 1, 2, 3, 1, "45" },
        { "cleared", 1, 7, std::nullopt, 0, nullptr },
        { "a row no cell wants", 2, 4, std::nullopt, 0, nullptr },
        { "new", 2, 3, std::nullopt, 0, "2001-02-03" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Row> row = rowOf(c.record, c.column);
        ASSERT_EQ(row.has_value(), c.raw != nullptr);
        if (!row)
            continue;
        EXPECT_EQ(row->raw, c.raw);
        EXPECT_TRUE(row->clean);
        if (!c.before) {
            EXPECT_EQ(row->version, 1);
            continue;
        }
        const Row& old = *before[*c.before];
        EXPECT_EQ(row->id, old.id);
        EXPECT_EQ(row->version, old.version + c.versionStep);
        if (c.versionStep == 0) {
            EXPECT_EQ(row->updatedAt, old.updatedAt);
        }
    }
    EXPECT_EQ(
        count(project, "SELECT typed_date_ms IS NOT NULL FROM cells WHERE record_id = ? AND field_id = ?", key(2, 3)),
        1);
    expectSameTable(ProjectContentFixture::withFixedViewTimes(workbook).sheets().at(0),
        ProjectContentFixture::withFixedViewTimes(repository.openProject(project)).sheets().at(0));
}

TEST_F(ProjectLoadSave, cellsReadStraightIntoATableMatchTheRecordsThatCarryThem)
{
    const QUuid project = repository.createProject(ProjectContentFixture::richWorkbook());
    const SqlValue people = SqlValue::uuid(ProjectContentFixture::peopleID());
    // With no link field pointing to People its cells are read straight into the table. More
    // records over several blocks of rows, stored in the reverse of their row order, one of
    // them deleted, and a cell under a field of another table.
    execute(project, "UPDATE fields SET options_json = NULL WHERE id = ?",
        { SqlValue::uuid(ProjectContentFixture::projectsField(2)) });
    addPeopleRows(project, 1200, "'Row ' || i", "i * 1.5");
    execute(project, "UPDATE records SET deleted_at = 1 WHERE id = '00000000-0000-7000-9000-000000000600'");
    execute(project,
        "INSERT INTO cells (id, table_id, record_id, field_id, raw_value, created_at, updated_at) "
        "VALUES (?, ?, '00000000-0000-7000-9000-000000000001', ?, 'elsewhere', 1, 1)",
        { UuidText::createOrderedText(), people, SqlValue::uuid(ProjectContentFixture::projectsField(1)) });

    const SpreadsheetSheet loaded = repository.loadWorkbook(project).sheets().at(0);
    ProjectDatabase database = repository.openProjectDatabase(ProjectContentFixture::databasePath(repository, project));
    const StoredProjectModel model = ProjectReader::loadStoredProjectModel(database.connection());
    const SpreadsheetSheet fromRecords
        = ProjectReader::materializeSheet(model.tablesByID.value(ProjectContentFixture::peopleID()), model);

    EXPECT_EQ(loaded.recordIDs(), fromRecords.recordIDs());
    EXPECT_EQ(loaded.recordIDs().size(), 31 + 1199);
    const qint64 first = loaded.firstRecordRow() + 31;
    EXPECT_EQ(loaded.rawValue(first, 1), "Row 1200");
    EXPECT_EQ(loaded.rawValue(first, 2), "1800.0");
    EXPECT_EQ(loaded.cells().value(CellAddress(first + 1198, 1)), Cell::fromRawValue("Row 1"));
    EXPECT_EQ(loaded.cells().value(CellAddress(first + 1198, 2)).type, CellType::number);
    // The link column is repaired after the load; every other cell is the records' one.
    const auto withoutLinks = [](SpreadsheetSheet::CellMap cells) {
        cells.removeIf([](const SpreadsheetSheet::CellMap::iterator& it) { return it.key().column == 11; });
        return cells;
    };
    EXPECT_EQ(withoutLinks(loaded.cells()), withoutLinks(fromRecords.cells()));
    // Headers, the rich rows, the new rows and a created-at time for every record.
    EXPECT_EQ(withoutLinks(loaded.cells()).size(), 11 + 21 + 2 * 1199 + 1230);
}

TEST_F(ProjectLoadSave, equalTextsOfAColumnLoadAsOneSharedString)
{
    const QUuid project = repository.createProject(ProjectContentFixture::richWorkbook());
    // Without a link field pointing to People, its cells are read straight into the table.
    execute(project, "UPDATE fields SET options_json = NULL WHERE id = ?",
        { SqlValue::uuid(ProjectContentFixture::projectsField(2)) });
    // Longer than a text kept in place in the cell, which has no string to share.
    addPeopleRows(project, 9000, "'Status of the long running work ' || (i % 3)", "'Unique ' || i");

    const SpreadsheetSheet loaded = repository.loadWorkbook(project).sheets().at(0);
    const qint64 first = loaded.firstRecordRow() + 31;
    const SheetCells& cells = loaded.cells();
    const QString& status = cells.cell(CellAddress(first, 1))->rawValue;
    EXPECT_EQ(status, "Status of the long running work 0");
    for (qint64 row = first + 3; row < first + 9000; row += 3) {
        const Cell& cell = *cells.cell(CellAddress(row, 1));
        EXPECT_EQ(cell, Cell::fromRawValue("Status of the long running work 0"));
        ASSERT_TRUE(cell.rawValue.isSharedWith(status)) << row;
    }
    EXPECT_EQ(loaded.rawValue(first + 1, 1), "Status of the long running work 2");
    // Unique values are read as they are, each its own.
    for (qint64 row = first; row < first + 9000; row += 997)
        EXPECT_EQ(loaded.rawValue(row, 2), "Unique " + QString::number(9000 - (row - first)));
}

TEST_F(ProjectLoadSave, cellTextsOfEveryFormRoundTripThroughTheFile)
{
    // Around the room a short ASCII text has in the cell, and texts that never fit there.
    const QString longest(CellText::inPlaceCapacity, u'x');
    const QStringList texts { longest, longest + u'y', QStringLiteral("\u00e9") + longest.left(30),
        longest.left(30) + QStringLiteral("\u00e9"), QString::fromUtf16(u"a\0b", 3), QStringLiteral("=1+2"),
        QStringLiteral("123456.5"), QStringLiteral("Item 123456 of field 3"), QStringLiteral("\u65e5\u672c") };
    SpreadsheetSheet::CellMap cells;
    cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Text")));
    cells.insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("Beside")));
    for (qsizetype i = 0; i < texts.size(); ++i)
        cells.insert(CellAddress(i + 2, 1), Cell::fromRawValue(texts.at(i)));
    const SpreadsheetSheet sheet(QUuid::createUuid(), QStringLiteral("Texts"), cells, texts.size() + 1, 2, {},
        { { 1, SheetColumnType::text }, { 2, SheetColumnType::text } }, {}, {}, {}, true, {}, std::nullopt);
    const QUuid project = repository.createProject(Workbook(1, "Texts", { sheet }, 0, {}, {}));

    const SpreadsheetSheet loaded = repository.loadWorkbook(project).sheets().at(0);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const Cell* cell = loaded.cells().cell(CellAddress(i + 2, 1));
        ASSERT_NE(cell, nullptr) << i;
        // The formula comes back with its computed value as well.
        EXPECT_EQ(cell->rawValue.toString(), texts.at(i)) << i;
        EXPECT_TRUE(cell->rawValue == CellText(texts.at(i))) << i;
        EXPECT_EQ(qHash(cell->rawValue), qHash(CellText(texts.at(i)))) << i;
        EXPECT_EQ(cell->type, Cell::inferType(texts.at(i))) << i;
        EXPECT_EQ(cell->rawValue.isInPlace(), CellText(texts.at(i)).isInPlace()) << i;
        EXPECT_EQ(count(project, "SELECT COUNT(*) FROM cells WHERE raw_value = ?", { SqlValue(texts.at(i)) }), 1) << i;
    }

    // The save of edited cells: each stored cell rewritten in place with white space around its
    // text (so its typed text is another text), and a cell of its own beside it written new.
    Workbook edited = repository.loadWorkbook(project);
    ProjectDirtySet dirty;
    dirty.tableID = edited.sheets().at(0).id();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        edited.mutableSheets()[0].mutableCells()[CellAddress(i + 2, 1)] = Cell::fromRawValue(u' ' + texts.at(i) + u' ');
        edited.mutableSheets()[0].mutableCells()[CellAddress(i + 2, 2)] = Cell::fromRawValue(texts.at(i));
        dirty.changedCells.insert(CellAddress(i + 2, 1));
        dirty.changedCells.insert(CellAddress(i + 2, 2));
    }
    repository.saveWorkbook(edited, project, dirty);
    const SpreadsheetSheet saved = repository.loadWorkbook(project).sheets().at(0);
    const char* const stored
        = "SELECT COUNT(*) FROM cells WHERE raw_value = ? AND typed_text = ? AND deleted_at IS NULL";
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString padded = u' ' + texts.at(i) + u' ';
        EXPECT_EQ(saved.rawValue(i + 2, 1), padded) << i;
        EXPECT_EQ(saved.rawValue(i + 2, 2), texts.at(i)) << i;
        EXPECT_EQ(count(project, stored, { SqlValue(padded), SqlValue(texts.at(i)) }), 1) << i;
        EXPECT_EQ(count(project, stored, { SqlValue(texts.at(i)), SqlValue(texts.at(i)) }), 1) << i;
    }
}

} // namespace
