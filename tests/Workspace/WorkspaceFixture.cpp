/*
 * Builds a temporary library holding one small project, then opens that project through a real
 * store. SetUp creates the repository and the store that works on it. createProject writes the
 * tables, views and automations straight to the repository and keeps their ids for later checks.
 * openProject then loads the project through the store and returns once the data has arrived or
 * the wait has timed out.
 */
#include "WorkspaceFixture.h"

#include "Model/Automation/Automation.h"
#include "Model/Cell.h"
#include "Model/SheetView.h"
#include "Support/UuidText.h"

#include <QDateTime>
#include <QTest>

namespace zavovoz::testing {

namespace {

SheetView makeView(const QString& name, SheetViewType type, bool isDefault)
{
    SheetView view = SheetView::makeDefault();
    view.name = name;
    view.type = type;
    view.isDefault = isDefault;
    return view;
}

// The views list must not be empty, because its first entry supplies the last argument. Row 1
// holds the headings and rows 2 to 4 the records, so "Clients" gets Clients1 to Clients3 under
// Name, with no Stage values.
SpreadsheetSheet makeTable(const QString& name, const QList<SheetView>& views)
{
    SpreadsheetSheet::CellMap cells;
    cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
    cells.insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("Stage")));
    for (int record = 0; record < 3; ++record)
        cells.insert(CellAddress(record + 2, 1), Cell::fromRawValue(name + QString::number(record + 1)));
    return SpreadsheetSheet(
        UuidText::createOrdered(), name, cells, 4, 2, {}, {}, {}, {}, {}, true, views, views.first().id);
}

} // namespace

void WorkspaceFixture::SetUp()
{
    repository = std::make_unique<ProjectRepository>(
        ProjectRepository::Location::libraryFile, folder.filePath(QStringLiteral("Library/library.db")));
    // The store is built on the repository object, so the repository has to exist first.
    store = std::make_unique<SpreadsheetStore>(*repository, false, identity);
}

// Destroys the store while the repository, identity and folder it was set up with still exist.
void WorkspaceFixture::TearDown() { store.reset(); }

QUuid WorkspaceFixture::createProject()
{
    const SheetView all = makeView(QStringLiteral("All"), SheetViewType::grid, true);
    const SheetView board = makeView(QStringLiteral("Board"), SheetViewType::kanban, false);
    const SheetView wide = makeView(QStringLiteral("Wide"), SheetViewType::grid, false);
    // Shares the name "All" with the first Clients view, so only the id tells them apart.
    const SheetView orders = makeView(QStringLiteral("All"), SheetViewType::grid, true);
    const SpreadsheetSheet clients = makeTable(QStringLiteral("Clients"), { all, board, wide });
    const SpreadsheetSheet ordersTable = makeTable(QStringLiteral("Orders"), { orders });
    clientsID = clients.id();
    ordersID = ordersTable.id();
    allViewID = all.id;
    boardViewID = board.id;
    wideViewID = wide.id;
    ordersViewID = orders.id;

    QList<Automation> automations;
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    for (int i = 0; i < 3; ++i) {
        Automation automation;
        automation.id = UuidText::createOrdered();
        automation.name = QStringLiteral("Automation %1").arg(i + 1);
        // Creation times are one second apart and follow the list order.
        automation.createdAt = created.addSecs(i);
        automation.updatedAt = automation.createdAt;
        automation.order = i;
        automations.append(automation);
        // Ids are appended, so a second call in one test extends this list but overwrites the
        // single ids.
        automationIDs.append(automation.id);
    }
    return repository->createProject(
        Workbook(1, QStringLiteral("Workspace project"), { clients, ordersTable }, 0, automations, {}));
}

void WorkspaceFixture::openProject(const QUuid& projectID)
{
    store->openProject(projectID, QStringLiteral("Opened"));
    // A timeout is a fatal failure, but it only leaves this function; the calling test carries on
    // unless it checks for it.
    ASSERT_TRUE(waitFor([&] {
        return store->activeProjectID() == projectID && !store->isFullWorkbookLoading()
            && store->workbook().activeSheet().recordsLoaded() && store->activeTableDataWindow().has_value();
    }));
}

bool WorkspaceFixture::waitFor(const std::function<bool()>& condition, int limitMilliseconds)
{
    // Keeps processing Qt events while it polls, so queued work can complete; returns false if the
    // limit passes first.
    return QTest::qWaitFor(condition, limitMilliseconds);
}

} // namespace zavovoz::testing
