#pragma once
// What the grid reads of the store beyond its revisions, selection and cell run states, in one
// place: the view bar's filter editor flag and the button automations' run states are not
// held by the store yet, so both read as absent until their areas exist. Main thread only.

#include "Grid/GridExternalStateSignature.h"

#include <QHash>

namespace zavovoz {

class GridData;

class GridStoreReads {
public:
    // Whether the filter editor of the view bar is shown (its filter terms are then marked).
    static bool isFilterEditorPresented(const GridData& data);
    // The button cells whose automation is queued or running.
    static QHash<AutomationButtonRunKey, AutomationButtonRunState> automationButtonRunStates(const GridData& data);
};

} // namespace zavovoz
