#include "Grid/GridExternalStateSignature.h"

#include "Store/Core/SpreadsheetStore.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreGridData.h"

namespace zavovoz {

GridExternalStateSignature GridExternalStateSignature::capture(SpreadsheetStore& store,
    QHash<AutomationButtonRunKey, AutomationButtonRunState> buttonRunStates, bool filterEditorPresented)
{
    GridExternalStateSignature signature;
    signature.dataRevision = store.dataRevision();
    signature.viewConfigRevision = store.viewConfigRevision();
    signature.navigationRevision = store.navigationRevision();
    signature.selectedCell = store.selectedCell();
    signature.selectedRange = store.selectedRange();
    signature.aiCellRunStates = store.gridData().aiCellRunStates();
    signature.checkURLCellRunStates = store.gridData().checkURLCellRunStates();
    signature.automationButtonRunStates = std::move(buttonRunStates);
    signature.isFilterEditorPresented = filterEditorPresented;
    return signature;
}

GridRefreshDecision GridRefreshDecision::decide(const std::optional<GridExternalStateSignature>& last,
    const GridExternalStateSignature& current, const QSizeF& shownContentSize, const QSizeF& snapshotContentSize)
{
    GridRefreshDecision decision;
    decision.resize = shownContentSize != snapshotContentSize;
    const bool unchanged = last && *last == current;
    decision.redraw = decision.resize || !unchanged;
    return decision;
}

} // namespace zavovoz
