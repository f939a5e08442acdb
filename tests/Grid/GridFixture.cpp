/*
 * Builds tables whose cell texts are computed from the record and field number, stores them as a
 * project in a temporary library, opens that project in a real store and shows the grid on it. The
 * steps build on each other: the store needs the repository, openProject needs an id from
 * createProject, and showGrid needs the store. Loading, painting and saving finish in the event
 * loop, so the methods wait for a state to be reached instead of assuming it after a call. On the
 * way down the window goes before the store.
 */
#include "GridFixture.h"

#include "Model/Cell.h"
#include "Model/FieldOptions.h"
#include "Model/SheetView.h"
#include "Model/Workbook.h"
#include "Store/Selection/StoreSelection.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace zavovoz::testing {

QString GridFixture::fieldName(int field)
{
    switch (field) {
    case name:
        return QStringLiteral("Name");
    case amount:
        return QStringLiteral("Amount");
    case due:
        return QStringLiteral("Due");
    case done:
        return QStringLiteral("Done");
    case stage:
        return QStringLiteral("Stage");
    default:
        return QStringLiteral("Notes");
    }
}

// Name and notes fall to the default, text, which makeTable takes as the sign to record no type
// for the column.
SheetColumnType GridFixture::fieldType(int field)
{
    switch (field) {
    case amount:
        return SheetColumnType::number;
    case due:
        return SheetColumnType::date;
    case done:
        return SheetColumnType::boolean;
    case stage:
        return SheetColumnType::singleSelect;
    default:
        return SheetColumnType::text;
    }
}

// The text depends on the arguments alone, so a test can work out what an untouched cell must
// hold. Record 1, for example, gives "Item 2", "3", "2026-02-02", "false", "In progress" and an
// empty note.
QString GridFixture::cellText(qint64 record, int field)
{
    switch (field) {
    case name:
        return QStringLiteral("Item %1").arg(record + 1);
    case amount:
        return QString::number(double(record + 1) * 1.5);
    case due:
        // The remainder by 28 keeps the day valid in every month, and both parts are padded to two
        // digits: record 12 gives "2026-01-13".
        return QStringLiteral("2026-%1-%2")
            .arg(record % 12 + 1, 2, 10, QLatin1Char('0'))
            .arg(record % 28 + 1, 2, 10, QLatin1Char('0'));
    case done:
        return record % 3 == 0 ? QStringLiteral("true") : QStringLiteral("false");
    case stage: {
        // These names must match the select options in makeTable letter for letter, because the
        // cells hold the option's name and not its id.
        static const QStringList stages { QStringLiteral("To do"), QStringLiteral("In progress"),
            QStringLiteral("Done") };
        return stages.at(record % stages.size());
    }
    default:
        return record % 4 == 0 ? QStringLiteral("Follow up with the supplier about record %1").arg(record + 1)
                               : QString();
    }
}

// Row 1 holds the field names, so the 0-based record r lies in row r + 2. With no records only the
// header row remains.
SpreadsheetSheet GridFixture::makeTable(const QString& tableName, qint64 records)
{
    SpreadsheetSheet::CellMap cells;
    QMap<qint64, SheetColumnType> types;
    QMap<qint64, FieldOptions> options;
    for (int field = 1; field <= fieldCount; ++field) {
        cells.insert(CellAddress(1, field), Cell::fromRawValue(fieldName(field)));
        if (fieldType(field) != SheetColumnType::text)
            types.insert(field, fieldType(field));
        for (qint64 record = 0; record < records; ++record) {
            // An empty text leaves no entry in the map, as for the notes of records 1 to 3.
            const QString text = cellText(record, field);
            if (!text.isEmpty())
                cells.insert(CellAddress(record + 2, field), Cell::fromRawValue(text));
        }
    }
    // The option ids are new on each call, so two tables made here share option names but not ids.
    FieldOptions stages;
    stages.select = SelectFieldOptions({ SelectOption(QUuid::createUuid(), QStringLiteral("To do")),
        SelectOption(QUuid::createUuid(), QStringLiteral("In progress")),
        SelectOption(QUuid::createUuid(), QStringLiteral("Done")) });
    options.insert(stage, stages);
    const SheetView view = SheetView::makeDefault();
    // The row count includes the header: 10 records make 11 rows. The view passed last by id must
    // be one from the list before it.
    return SpreadsheetSheet(QUuid::createUuid(), tableName, cells, records + 1, fieldCount, {}, types, {}, {}, options,
        true, { view }, view.id);
}

void GridFixture::SetUp()
{
    repository = std::make_unique<ProjectRepository>(
        ProjectRepository::Location::libraryFile, folder.filePath(QStringLiteral("Library/library.db")));
    store = std::make_unique<SpreadsheetStore>(*repository, false, identity);
}

void GridFixture::TearDown()
{
    // The grid commits what it holds while the store still lives.
    closeGrid();
    // The repository stays until the fixture itself is destroyed, so it outlives the store built
    // on it.
    store.reset();
}

// This writes to the repository only; the store shows nothing of the project until openProject.
// The tables get equal cell texts and differ in name and generated ids.
QUuid GridFixture::createProject(qint64 records, const QStringList& tables)
{
    QList<SpreadsheetSheet> sheets;
    for (const QString& table : tables)
        sheets.append(makeTable(table, records));
    return repository->createProject(Workbook(1, QStringLiteral("Grid project"), sheets, 0, {}, {}));
}

// A timeout fails the test but leaves only this method, so a caller such as showProject still runs
// its next step.
void GridFixture::openProject(const QUuid& projectID)
{
    store->openProject(projectID, QStringLiteral("Opened"));
    ASSERT_TRUE(waitFor(
        [&] {
            return store->activeProjectID() == projectID && !store->isFullWorkbookLoading()
                && store->workbook().activeSheet().recordsLoaded() && store->activeTableDataWindow().has_value();
        },
        30000));
}

void GridFixture::showProject(qint64 records, const QStringList& tables)
{
    openProject(createProject(records, tables));
    showGrid();
}

// A second call replaces the window, and the earlier host goes with it, while the store and its
// open project stay.
void GridFixture::showGrid(const QSize& size)
{
    m_window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(m_window.get());
    column->setContentsMargins(0, 0, 0, 0);
    // The window is the host's parent and deletes it; m_host only points to it.
    m_host = new SpreadsheetGridRepresentable(*store, m_window.get());
    column->addWidget(m_host);
    m_window->resize(size);
    m_window->show();
    // Keyboard focus takes effect only in an active window, so this comes before the grid asks for
    // it.
    QApplication::setActiveWindow(m_window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    grid().setFocus();
    settle();
}

// Also works when no grid was shown, which TearDown relies on. The pointer is cleared first, so
// that settle sees no host from then on.
void GridFixture::closeGrid()
{
    m_host = nullptr;
    m_window.reset();
}

bool GridFixture::waitFor(const std::function<bool()>& condition, int limitMilliseconds)
{
    return QTest::qWaitFor(condition, limitMilliseconds);
}

void GridFixture::settle()
{
    // Two quiet turns: an update may schedule a refresh, a refresh a paint.
    for (int turn = 0; turn < 2; ++turn) {
        // Events already queued may schedule an update, so they are handled before the flags are
        // read; otherwise the wait could end too early.
        QCoreApplication::processEvents();
        // The result is dropped on purpose of waiting only: a turn that stays busy for 2 seconds
        // does not fail the test. Without a host the condition holds at once.
        waitFor([&] { return !m_host || (!m_host->isUpdateScheduled() && !grid().isUpdatePending()); }, 2000);
    }
}

// Display rows and columns count from 1, the snapshot's lists from 0. Row 2 has its centre one and
// a half row heights below the column header.
QPointF GridFixture::cellCentre(qint64 displayRow, qint64 displayColumn)
{
    const GridRenderSnapshot& snapshot = grid().renderSnapshot();
    const double x = snapshot.columnStarts.at(displayColumn - 1) + snapshot.columnWidths.at(displayColumn - 1) / 2;
    const GridLayout& layout = grid().layout();
    const double y = layout.columnHeaderHeight + (double(displayRow) - 0.5) * layout.rowHeight;
    return QPointF(x, y);
}

QPoint GridFixture::viewportPoint(const QPointF& contentPoint) const
{
    return grid().viewportPoint(contentPoint).toPoint();
}

QString GridFixture::storedText(qint64 row, qint64 column) const
{
    return store->workbook().activeSheet().cells().value(CellAddress(row, column)).rawValue;
}

// The first table of that name answers. An unknown name gives an empty string and no failure.
QString GridFixture::storedText(const QString& table, qint64 row, qint64 column) const
{
    for (const SpreadsheetSheet& sheet : store->workbook().sheets()) {
        if (sheet.name() == table)
            return sheet.cells().value(CellAddress(row, column)).rawValue;
    }
    return QString();
}

// An unknown name leaves the active table as it was.
void GridFixture::selectTable(const QString& table)
{
    const QList<SpreadsheetSheet> sheets = store->workbook().sheets();
    for (qsizetype index = 0; index < sheets.size(); ++index) {
        if (sheets.at(index).name() == table)
            store->selection().selectSheet(index);
    }
}

QString GridFixture::savedProjectFile(const QUuid& projectID)
{
    bool saved = false;
    store->saveProject([&] { saved = true; });
    // The callback alone is not enough: the dirty flag and the set of dirty parts must be clear
    // too. EXPECT is used because ASSERT cannot leave a method that returns a value, so the path
    // is returned even after a timeout.
    EXPECT_TRUE(waitFor([&] { return saved && !store->isDirty() && store->projectDirtySet().isEmpty(); }, 30000));
    return repository->projectLocation(projectID).dbPath;
}

} // namespace zavovoz::testing
