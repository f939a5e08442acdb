#pragma once
// The store's gallery board of the active view: its cards and the fields its menus offer.
// Reached through SpreadsheetStore::gallery().
// Owned by its store; main thread only.

#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"
#include "Store/Views/BoardStateBuilds.h"
#include "Store/Views/GalleryViewState.h"
#include "Store/Views/RecordViewSnapshotRevision.h"
#include "Store/Views/ViewFieldChoice.h"

#include <QList>
#include <QUuid>
#include <optional>

namespace zavovoz {

class StoreAreas;
class StoreContext;

class StoreGallery {
public:
    StoreGallery(StoreContext& store, StoreAreas& areas)
        : m_store(store)
        , m_areas(areas)
    {
    }

    // The state of the active view of the active table, rebuilt only when its
    // recordViewSnapshotRevision changed. The workbook must have an active table. Cards are
    // titled "Record <n>" (the record's place in the table) when the title is blank. A large
    // table's state is built off the main thread, as StoreKanban::kanbanBoard says.
    const GalleryViewState& galleryViewState();
    // The view's gallery fields that are shown and in use, else the default six.
    static QList<QUuid> galleryVisibleFieldIDs(const SpreadsheetSheet& table, const SheetView& view);
    // The first visible field's column, else the first column in use, else 1.
    static qint64 galleryTitleColumn(const SpreadsheetSheet& table, const QList<QUuid>& visibleFieldIDs);
    // Fields a gallery may show or take as cover: those with a name or data, in column order,
    // selected when the gallery shows them.
    QList<ViewFieldChoice> galleryFieldChoices() const;
    // The state and its key become absent.
    void invalidateState();
    // The builds off the main thread; their `arrived` asks the gallery's view to ask again.
    BoardStateBuilds& builds() { return m_builds; }

private:
    StoreContext& m_store;
    StoreAreas& m_areas;
    std::optional<RecordViewSnapshotRevision> m_cachedRevision;
    std::optional<GalleryViewState> m_cachedState;
    BoardStateBuilds m_builds;

    // The state of the table's view from the rows; any thread.
    static GalleryViewState stateOf(const SpreadsheetSheet& table, const SheetView& view, const QList<qint64>& rows);
    // The state given while a large table's is built off the main thread; starts the build.
    const GalleryViewState& loadingState(
        const SpreadsheetSheet& table, const SheetView& view, const RecordViewSnapshotRevision& revision);
};

} // namespace zavovoz
