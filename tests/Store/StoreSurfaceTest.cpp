// What a caller that holds the store (a widget, a window, a self-check) may do with it: read the
// document and reach the areas, whose operations change it; never write the store's own state
// around them, nor take the context the areas are given. Checked when this file compiles.
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Saving/LocalProjectSaveJob.h"

#include <type_traits>

namespace zavovoz::testing {
namespace {

// The context and its interfaces are the areas' view of the store, not a caller's.
static_assert(!std::is_convertible_v<SpreadsheetStore&, StoreContext&>);
static_assert(!std::is_convertible_v<SpreadsheetStore&, DocumentState&>);
static_assert(!std::is_convertible_v<SpreadsheetStore&, DirtyState&>);
static_assert(!std::is_convertible_v<SpreadsheetStore&, UndoStacks&>);
static_assert(!std::is_convertible_v<SpreadsheetStore&, OpenDocument&>);
static_assert(!std::is_convertible_v<SpreadsheetStore&, SaveTarget&>);
static_assert(!std::is_convertible_v<SpreadsheetStore&, StoreAreas&>);

// Each write of the store's own state, as a caller would try it on the store; every one of
// them is a call the context answers.
template <class Store> constexpr bool replacesWorkbook = requires(Store& store, const Workbook& workbook)
{
    store.setWorkbook(workbook);
};
template <class Store>
constexpr bool writesDocumentState = requires(Store& store, const std::optional<QUuid>& id, const QUrl& url)
{
    store.setActiveProjectID(id);
    store.setHasActiveDocument(true);
    store.setFileURL(url);
};
template <class Store> constexpr bool writesDirtyState = requires(Store& store, const ProjectDirtySet& dirty)
{
    store.setIsDirty(true);
    store.setProjectDirtySet(dirty);
    store.markFullSaveRequired();
};
template <class Store> constexpr bool replacesUndoHistory = requires(Store& store, const QList<SheetCommand>& steps)
{
    store.setUndoStack(steps);
    store.setRedoStack(steps);
    store.clearUndoHistory();
};
template <class Store> constexpr bool writesAroundSaves = requires(Store& store, const LocalProjectSaveRequest& request)
{
    store.requestLocalSave(request);
    store.projectRepository();
};
template <class Store> constexpr bool writesCellsWithoutTheirRules = requires(Store& store)
{
    store.insertColumn(0, 1);
    store.applyOptimisticCells(QUuid(), QHash<TableCellKey, std::optional<Cell>> {});
};
// The areas' narrow doors for the areas below them.
template <class Store> constexpr bool opensNarrowDoors = requires(Store& store)
{
    store.cellWrites();
    store.tableEditQueue();
    store.linkLists();
};

static_assert(replacesWorkbook<StoreContext> && !replacesWorkbook<SpreadsheetStore>);
static_assert(writesDocumentState<StoreContext> && !writesDocumentState<SpreadsheetStore>);
static_assert(writesDirtyState<StoreContext> && !writesDirtyState<SpreadsheetStore>);
static_assert(replacesUndoHistory<StoreContext> && !replacesUndoHistory<SpreadsheetStore>);
static_assert(writesAroundSaves<StoreContext> && !writesAroundSaves<SpreadsheetStore>);
static_assert(writesCellsWithoutTheirRules<StoreContext> && !writesCellsWithoutTheirRules<SpreadsheetStore>);
static_assert(opensNarrowDoors<StoreAreas> && !opensNarrowDoors<SpreadsheetStore>);

// What the store keeps for its callers: the document's reads, the areas and the life-cycle.
template <class Store> constexpr bool readsAndReachesAreas = requires(Store& store, const ViewCell& cell)
{
    store.workbook();
    store.isDirty();
    store.undoStack();
    store.editing().setCellValue(QString(), cell);
    store.saveProject([] {});
    store.closeActiveDocument();
};
static_assert(readsAndReachesAreas<SpreadsheetStore>);

} // namespace
} // namespace zavovoz::testing
