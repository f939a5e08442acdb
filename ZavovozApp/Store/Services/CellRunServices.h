#pragma once
// The AI prompt and URL-check runs as the cell edits use them: whether a typed text is a
// complete prompt or check, and starting the run of the cells just written or selected (StoreCellRuns).
// One per store, owned by it; main thread only.

#include "Store/Context/TableCell.h"

#include <QList>
#include <QString>

#include <functional>

namespace zavovoz {

class CellRunServices {
public:
    virtual ~CellRunServices() = default;
    // Whether the raw text is an AI prompt formula that parses whole.
    virtual bool parsesAIPrompt(const QString& text) const = 0;
    // Whether the raw text is a URL-check formula that parses whole.
    virtual bool parsesCheckURL(const QString& text) const = 0;
    // The runs of cells of the active table; `noJobText` goes to the status line when the
    // cells yield nothing to run.
    virtual void startLocalAIRun(const QList<TableCell>& cells, const QString& noJobText) = 0;
    virtual void startCheckURLRun(const QList<TableCell>& cells, const QString& noJobText) = 0;
    // Stops the running URL check, if any, and marks its pending cells cancelled.
    virtual void cancelCheckURLRun() { }
    // The runs of the selected cells ("Select AI.PROMPT cells first", "Select CHECKURL cells first").
    virtual void runLocalAIForSelection() { }
    virtual void runCheckURLForSelection() { }
    // Stops the running AI run (and the automation queue), if any.
    virtual void cancelLocalAIRun() { }
    // What opens the Local AI setup when a run finds no model that can run, given the sentence
    // that says why; set by the window.
    virtual void setRequestLocalAISetup(std::function<void(const QString& reason)>) { }
    // Leads the user to the Local AI setup through that handler, when one is set.
    virtual void requestLocalAISetup(const QString&) { }
    // Whether an AI prompt run is in progress (automation steps that need the model wait).
    virtual bool isLocalAIRunning() const { return false; }
    // The document is going: runs stop and are forgotten, without a status text.
    virtual void resetRuns() { }
};

} // namespace zavovoz
