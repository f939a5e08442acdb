/*
 * Builds, in memory, a two-table workbook whose ids are computed from small numbers, so a test can
 * name a field or record without looking it up first. The table builders and the public id
 * functions draw on one helper, which is how links, lookups and views can point into a table that
 * is built separately. A test hands the workbook to a repository, and the counting helper then
 * runs plain SQL on the project file that results. View and automation times are evened out by a
 * function of their own, because they are not part of the fixed content.
 */
#include "ProjectContentFixture.h"

#include "Formula/FormulaEvaluator.h"
#include "Model/AICellResult.h"
#include "Model/FileAttachment.h"
#include "Persistence/Stored/RowReaders.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QJsonObject>

namespace zavovoz::testing {

namespace {

// Packs table and kind into the first eight hex digits and index into the last twelve: fixed(7, 1,
// 2) gives 00070001-0000-7000-8000-000000000002. Kind has to stay below 0x10000, or it would run
// into the digits of the table. Equal arguments give equal ids, so one triple may stand for one
// thing only.
QUuid fixed(int table, int kind, int index)
{
    return QUuid(QStringLiteral("{%1-0000-7000-8000-%2}")
                     .arg(table * 0x10000 + kind, 8, 16, QLatin1Char('0'))
                     .arg(index, 12, 16, QLatin1Char('0')));
}

// Indexes start at 0, so the nth id of the list carries n - 1.
QList<QUuid> ids(int table, int kind, int count)
{
    QList<QUuid> list;
    for (int i = 0; i < count; ++i)
        list.append(fixed(table, kind, i));
    return list;
}

void put(SpreadsheetSheet::CellMap& cells, qint64 row, qint64 column, const QString& raw)
{
    cells.insert(CellAddress(row, column), Cell::fromRawValue(raw));
}

FieldOptions linkOptions(const QUuid& target, const QUuid& inverse, std::optional<QUuid> display)
{
    FieldOptions options;
    options.linkedRecord = LinkedRecordFieldOptions(target, inverse, true, display);
    return options;
}

// The id holds no table number, so the index has to differ across both tables: People uses 1 and
// 2, Projects uses 3.
SheetView gridView(const QString& name, int index)
{
    SheetView view = SheetView::makeDefault();
    view.id = fixed(9, 1, index);
    view.name = name;
    return view;
}

SpreadsheetSheet people()
{
    SpreadsheetSheet::CellMap cells;
    const QStringList headers { "Name", "Age", "Birthday", "Email", "Site", "Active", "Team", "Tags", "Double", "CV",
        "Projects", "Created" };
    for (int c = 0; c < headers.size(); ++c)
        put(cells, 1, c + 1, headers.at(c));
    const QList<QStringList> rows { { "Ada", "36", "1815-12-10", "ada@example.org", "https://ada.example", "true",
                                        "Red", "A, B" },
        { "Grace", "45", "1906-12-09", "grace@example.org", "", "no", "Blue", "B" },
        { "Linus", "3.5e1", "", "", "", "", "", "" } };
    // Record r goes to row r + 2, below the header in row 1. Empty texts are skipped, so those
    // cells are absent instead of present and empty.
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            if (!rows.at(r).at(c).isEmpty())
                put(cells, r + 2, c + 1, rows.at(r).at(c));
        }
        // Each formula reads the Age of its own row: Ada, in row 2, gets "=B2*2", which doubles
        // 36.
        put(cells, r + 2, 9, QStringLiteral("=B%1*2").arg(r + 2));
    }
    // Works on the cell the loop above has put there, so Ada's raw text stays and the result is
    // added to it.
    cells[CellAddress(2, 1)].setAiResult(AICellResult(
        "hash", "Ada Lovelace", "model-1", LocalAIRuntime::mock, TimeStamps::fromMilliseconds(1700000000000)));
    Cell file = Cell::fromRawValue("cv.pdf");
    file.setAttachments(QList<FileAttachment> { FileAttachment(fixed(8, 1, 1), "cv.pdf", "https://files.example/cv.pdf",
        "cv/cv.pdf", 1234, "application/pdf", TimeStamps::fromMilliseconds(1690000000000)) });
    cells.insert(CellAddress(2, 10), file);

    QMap<qint64, SheetColumnType> types { { 1, SheetColumnType::text }, { 2, SheetColumnType::number },
        { 3, SheetColumnType::date }, { 4, SheetColumnType::email }, { 5, SheetColumnType::url },
        { 6, SheetColumnType::boolean }, { 7, SheetColumnType::singleSelect }, { 8, SheetColumnType::multiSelect },
        { 9, SheetColumnType::formula }, { 10, SheetColumnType::file }, { 11, SheetColumnType::linkedRecord },
        { 12, SheetColumnType::createdAt } };
    QMap<qint64, FieldOptions> options;
    // Team's options use kind 1 and those of Tags kind 2, so the two fields share no option id
    // although both count from 1.
    options[7].select = SelectFieldOptions(
        { SelectOption(fixed(7, 1, 1), "Red", SelectOptionColorID::coral), SelectOption(fixed(7, 1, 2), "Blue") });
    options[8].select = SelectFieldOptions({ SelectOption(fixed(7, 2, 1), "A"), SelectOption(fixed(7, 2, 2), "B") });
    options[10].file = FileFieldOptions(3, QStringList { "application/pdf" });
    // The two link fields name each other: this one gives column 2 of Projects, and that one gives
    // column 11 of People. Moving either column means changing the number on the other side too.
    options[11]
        = linkOptions(ProjectContentFixture::projectsID(), ProjectContentFixture::projectsField(2), std::nullopt);

    SheetView all = gridView("All", 1);
    // The rules of this view name columns by number, while the board's settings below name fields
    // by id.
    all.filters = { ViewFilterRule(fixed(9, 2, 1), 2, ViewFilterOperation::greaterThan, "30") };
    all.sorts = { ViewSortRule { fixed(9, 3, 1), 1, ViewSortDirection::descending } };
    all.hiddenColumns = { 3 };
    all.columnOrder = { 2, 1, 3 };
    all.columnWidths = { { 1, 120.0 } };
    all.searchText = "a";
    all.frozenColumnCount = 1;
    all.rowDensity = 1.5;
    SheetView board = gridView("Board", 2);
    board.type = SheetViewType::kanban;
    board.isDefault = false;
    board.kanban.groupFieldID = ProjectContentFixture::peopleField(7);
    board.kanban.visibleFieldIDs = { ProjectContentFixture::peopleField(1) };
    board.gallery.showsFieldNames = false;

    // The 32 rows are the header and 31 records, hence 31 record ids, though just the first three
    // records have cells.
    SpreadsheetSheet sheet(ProjectContentFixture::peopleID(), "People", cells, 32, headers.size(), { { 1, 180.0 } },
        types, ids(1, 1, headers.size()), ids(1, 2, 31), options, true, { all, board }, board.id);
    // Comes after the sheet has its cells and column types, so the Double cells already carry
    // results when the workbook is stored and compared.
    FormulaEvaluator::recalculateSheet(sheet, FormulaEvaluationContext::empty());
    return sheet;
}

SpreadsheetSheet projects()
{
    SpreadsheetSheet::CellMap cells;
    const QStringList headers { "Title", "Owner", "Owner age", "Updated", "Go" };
    for (int c = 0; c < headers.size(); ++c)
        put(cells, 1, c + 1, headers.at(c));
    put(cells, 2, 1, "Apollo");
    put(cells, 3, 1, "Zeus");
    QMap<qint64, SheetColumnType> types { { 1, SheetColumnType::text }, { 2, SheetColumnType::linkedRecord },
        { 3, SheetColumnType::lookup }, { 4, SheetColumnType::updatedAt }, { 5, SheetColumnType::button } };
    QMap<qint64, FieldOptions> options;
    options[2] = linkOptions(ProjectContentFixture::peopleID(), ProjectContentFixture::peopleField(11),
        ProjectContentFixture::peopleField(1));
    // The lookup goes through Owner, column 2 of this table, to Age, column 2 of People.
    options[3].lookup
        = LookupFieldOptions(ProjectContentFixture::projectsField(2), ProjectContentFixture::peopleField(2));
    options[5].button = ButtonFieldOptions(ButtonFieldAction::sendSMS, "Run", std::nullopt, "Hi", "", "");
    return SpreadsheetSheet(ProjectContentFixture::projectsID(), "Projects", cells, 32, headers.size(), {}, types,
        ids(2, 1, headers.size()), ids(2, 2, 31), options, true, { gridView("All", 3) }, std::nullopt);
}

Automation automation(int index, qint64 order, const QString& name)
{
    QJsonObject object;
    object.insert("id", UuidText::format(fixed(6, 1, index)));
    object.insert("createdAt", 700000000.0 + index);
    object.insert("order", double(order));
    object.insert("name", name);
    object.insert("isEnabled", true);
    return Automation::fromJson(object);
}

} // namespace

QUuid ProjectContentFixture::peopleID() { return fixed(1, 0, 0); }
QUuid ProjectContentFixture::projectsID() { return fixed(2, 0, 0); }
// Columns count from 1 but id indexes from 0, so peopleField(7), Team, is fixed(1, 1, 6), the
// seventh id given to the People sheet.
QUuid ProjectContentFixture::peopleField(int column) { return fixed(1, 1, column - 1); }
QUuid ProjectContentFixture::projectsField(int column) { return fixed(2, 1, column - 1); }
// Index 0 is the record in row 2, the first below the header: Ada here, Apollo for projects.
QUuid ProjectContentFixture::personRecord(int index) { return fixed(1, 2, index); }
QUuid ProjectContentFixture::projectRecord(int index) { return fixed(2, 2, index); }

Workbook ProjectContentFixture::richWorkbook()
{
    // The automations are listed against their order values, 1 before 0, so list position and
    // order can be told apart. Links are given from the Owner side only.
    return Workbook(1, "Lab notes", { people(), projects() }, 1,
        { automation(2, 1, "Second"), automation(1, 0, "First") },
        { WorkbookRecordLink { projectRecord(0), projectsField(2), { personRecord(0), personRecord(1) } },
            WorkbookRecordLink { projectRecord(1), projectsField(2), { personRecord(1) } } });
}

Workbook ProjectContentFixture::withFixedViewTimes(Workbook workbook)
{
    const QDateTime moment = TimeStamps::fromMilliseconds(0);
    for (SpreadsheetSheet& table : workbook.mutableSheets()) {
        for (SheetView& view : table.mutableViews()) {
            view.createdAt = moment;
            view.updatedAt = moment;
        }
    }
    // The list is changed as a copy and handed back; without setAutomations the workbook would
    // keep the old times.
    QList<Automation> automations = workbook.automations();
    for (Automation& automation : automations)
        automation.updatedAt = moment;
    workbook.setAutomations(automations);
    return workbook;
}

QString ProjectContentFixture::databasePath(const ProjectRepository& repository, const QUuid& projectID)
{
    return repository.projectLocation(projectID).dbPath;
}

qint64 ProjectContentFixture::count(
    const ProjectRepository& repository, const QUuid& projectID, const QString& sql, const QList<SqlValue>& bindings)
{
    ProjectDatabase database = repository.openProjectDatabase(databasePath(repository, projectID));
    // Stays -1 when the statement yields no row, so an expected count of 0 cannot be met by a
    // query that returned nothing.
    qint64 result = -1;
    database.connection().queryFirst(sql, bindings, [&](const SqliteRow& row) { result = RowReaders::rowInt(row, 0); });
    return result;
}

} // namespace zavovoz::testing
