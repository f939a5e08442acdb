#pragma once
// A cheap fingerprint of the store state that affects what the grid draws: the revisions, the
// selection, the background run states and the filter editor flag. A refresh redraws only when
// it changed or the content size did. Value records; main thread only.

#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Store/Models/AutomationButtonRunState.h"
#include "Store/Models/CellRunStates.h"

#include <QHash>
#include <QSizeF>
#include <QUuid>
#include <optional>

namespace zavovoz {

class SpreadsheetStore;

struct GridExternalStateSignature {
    qint64 dataRevision = 0;
    qint64 viewConfigRevision = 0;
    qint64 navigationRevision = 0;
    CellAddress selectedCell;
    CellRange selectedRange;
    QHash<CellAddress, AICellRunState> aiCellRunStates;
    QHash<CellAddress, CheckURLCellRunState> checkURLCellRunStates;
    QHash<AutomationButtonRunKey, AutomationButtonRunState> automationButtonRunStates;
    bool isFilterEditorPresented = false;

    friend bool operator==(const GridExternalStateSignature&, const GridExternalStateSignature&) = default;

    // The store's part of the signature; the button run states and the filter editor flag come
    // from their owners, which the store does not hold.
    static GridExternalStateSignature capture(SpreadsheetStore& store,
        QHash<AutomationButtonRunKey, AutomationButtonRunState> buttonRunStates = {},
        bool filterEditorPresented = false);
};

// What a refresh does with a new snapshot and signature.
struct GridRefreshDecision {
    bool resize = false; // the scrolled content takes the snapshot's size
    bool redraw = false; // the visible part is marked for display
    friend bool operator==(const GridRefreshDecision&, const GridRefreshDecision&) = default;

    // The first refresh always redraws; later ones only when the size or the signature changed.
    static GridRefreshDecision decide(const std::optional<GridExternalStateSignature>& last,
        const GridExternalStateSignature& current, const QSizeF& shownContentSize, const QSizeF& snapshotContentSize);
};

} // namespace zavovoz
