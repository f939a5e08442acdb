// The gallery state of the active view and the fields its menus offer.
#include "Store/Views/StoreGallery.h"

#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Views/RecordCardValues.h"
#include "Store/Views/RecordViewFields.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

#include <utility>

namespace zavovoz {

// A cached state is served while its revision matches and it is not marked loading; otherwise it
// is built here, or in the background for tables picked by buildsInBackground(). The reference can
// point into m_cachedState, which later calls and invalidateState() change, so do not hold it
// across them.
const GalleryViewState& StoreGallery::galleryViewState()
{
    const std::optional<SpreadsheetSheet> table = m_areas.views().normalizedActiveTable();
    if (!table)
        return m_builds.replaceKept(m_cachedState, GalleryViewState {});
    const SheetView& view = table->activeView();
    const RecordViewSnapshotRevision revision = m_areas.visibleGrid().recordViewSnapshotRevision(*table, view);
    // invalidateState() leaves the cached revision in place, so a matching revision alone would
    // serve a state marked stale; the isLoading test prevents that.
    if (m_cachedState && m_cachedRevision == revision && !m_cachedState->isLoading)
        return *m_cachedState;
    if (BoardStateBuilds::buildsInBackground(*table))
        return loadingState(*table, view, revision);
    m_cachedRevision = revision;
    return m_builds.replaceKept(
        m_cachedState, stateOf(*table, view, m_areas.visibleGrid().recordViewRows(*table, view)));
}

const GalleryViewState& StoreGallery::loadingState(
    const SpreadsheetSheet& table, const SheetView& view, const RecordViewSnapshotRevision& revision)
{
    // The build gets its own copies of the table and view because it runs off the main thread, and
    // it calls only static functions.
    return m_builds.keptWhileBuilding<GalleryViewState>(
        m_cachedState, m_cachedRevision, revision,
        [table, view](const std::atomic<bool>& cancelled) {
            const QList<qint64> rows = StoreVisibleGrid::memoryRecordViewRows(table, view);
            // A build cancelled while its rows were being found makes no cards.
            return stateOf(table, view, cancelled.load() ? QList<qint64> {} : rows);
        },
        [this](const RecordViewSnapshotRevision& built) {
            // Built for content or settings that changed meanwhile: the next ask builds again.
            const std::optional<SpreadsheetSheet> current = m_areas.views().normalizedActiveTable();
            return current
                && m_areas.visibleGrid().recordViewSnapshotRevision(*current, current->activeView()) == built;
        },
        [&] { return stateOf(table, view, {}); });
}

GalleryViewState StoreGallery::stateOf(const SpreadsheetSheet& table, const SheetView& view, const QList<qint64>& rows)
{
    GalleryViewState state;
    state.visibleFieldIDs = galleryVisibleFieldIDs(table, view);
    state.coverFieldID = view.gallery.coverFieldID;
    state.showsFieldNames = view.gallery.showsFieldNames;
    const qint64 titleColumn = galleryTitleColumn(table, state.visibleFieldIDs);
    // Columns count from 1, list positions from 0. A cover field no longer in the table leaves
    // this empty, and the cards get no cover value.
    std::optional<qint64> coverColumn;
    if (view.gallery.coverFieldID) {
        const qsizetype index = table.fieldIDs().indexOf(*view.gallery.coverFieldID);
        if (index >= 0)
            coverColumn = index + 1;
    }
    QList<qint64> shown = RecordViewFields::fieldColumns(state.visibleFieldIDs, table);
    // Title and cover have their own place on the card. Shown columns 2, 4 and 5 with title 2 and
    // cover 5 leave 4; an empty coverColumn equals no column.
    shown.removeIf([&](qint64 column) { return column == titleColumn || column == coverColumn; });
    const QList<RecordCardColumn> columns = RecordCardValues::columns(shown, table);

    state.cards.reserve(rows.size());
    for (const qint64 row : rows) {
        // Rows without a record are passed over, so there can be fewer cards than rows.
        const std::optional<QUuid> recordID = table.recordID(row);
        if (!recordID)
            continue;
        GalleryCard card { *recordID, row, RecordViewFields::recordTitle(row, titleColumn, table), std::nullopt,
            RecordViewFields::cardFields(row, columns, table, RecordViewFields::recordViewFieldCount) };
        if (coverColumn) {
            QString cover = RecordCardValues::displayText(row, *coverColumn, table);
            if (!cover.isEmpty())
                card.coverValue = std::move(cover);
        }
        state.cards.append(std::move(card));
    }
    return state;
}

QList<QUuid> StoreGallery::galleryVisibleFieldIDs(const SpreadsheetSheet& table, const SheetView& view)
{
    QList<QUuid> ids;
    // Ids of fields that are gone from the table, hidden, or without name and data are dropped;
    // the rest keep the view's order. If none is left the defaults step in, which are given the
    // hidden columns too.
    for (const QUuid& id : view.gallery.visibleFieldIDs) {
        const qsizetype index = table.fieldIDs().indexOf(id);
        if (index >= 0 && !view.hiddenColumns.contains(index + 1) && StoreViews::columnHasNameOrData(index + 1, table))
            ids.append(id);
    }
    return ids.isEmpty() ? RecordViewFields::defaultRecordViewFieldIDs(table, std::nullopt, view.hiddenColumns) : ids;
}

qint64 StoreGallery::galleryTitleColumn(const SpreadsheetSheet& table, const QList<QUuid>& visibleFieldIDs)
{
    const QList<qint64> columns = RecordViewFields::fieldColumns(visibleFieldIDs, table);
    if (!columns.isEmpty())
        return columns.first();
    for (qint64 column = 1; column <= table.columnCountHint(); ++column) {
        if (StoreViews::columnHasNameOrData(column, table))
            return column;
    }
    return 1;
}

QList<ViewFieldChoice> StoreGallery::galleryFieldChoices() const
{
    // activeSheet() is only asked for when the workbook has a sheet.
    if (m_store.workbook().sheets().isEmpty())
        return {};
    return m_areas.views().fieldChoices(m_store.workbook().activeSheet().activeView().gallery.visibleFieldIDs);
}

void StoreGallery::invalidateState()
{
    // The cards stay up, marked stale, until the next ask builds them again; a build under way
    // read what changed before the change.
    m_builds.cancel();
    if (m_cachedState)
        m_cachedState->isLoading = true;
}

} // namespace zavovoz
