#pragma once
// The automation work the store core starts and stops: the scheduler of the open project,
// resuming interrupted jobs, and the automations after cell edits: at once for the person's edits
// (a cell, a paste, a clear, a select or link edit), through the pass for background table edits
// and a cloud project's link names. The automation subsystem supplies the real one;
// NoAutomationServices is a project without automations. One per store, owned by it; main thread only.

#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"

#include <QDateTime>
#include <QList>
#include <memory>

namespace zavovoz {

class AutomationServices {
public:
    virtual ~AutomationServices() = default;
    virtual void startAutomationScheduler() = 0;
    virtual void stopAutomationScheduler() = 0;
    // Called as the project opens; the runs wait for its whole workbook.
    virtual void resumeInterruptedAutomationRuns(const QDateTime& now) = 0;
    // The whole workbook of the opening project has been installed.
    virtual void workbookLoaded() { }
    // The table as it was before an edit and the addresses the edit changed: run now, on this
    // call, or in chunks off the main thread.
    virtual void triggerAutomationsForChangedCells(
        const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& changed)
        = 0;
    // `checkpointHold`, from checkpointHoldForPass() before the edit was written, is let go once
    // the pass's changes are saved (at once when the edit starts no pass).
    virtual void scheduleAutomationPass(const SpreadsheetSheet& beforeSheet, const QList<CellAddress>& changed,
        std::shared_ptr<void> checkpointHold = {})
        = 0;
    // Taken before an edit that will start a pass is written: the project file's checkpoint
    // waits for the pass's writes, which rewrite the pages the edit wrote. None when nothing
    // listens to the edited fields.
    virtual std::shared_ptr<void> checkpointHoldForPass(const SpreadsheetSheet&, const QList<CellAddress>&)
    {
        return {};
    }
    // Stops the running app-automation task, if any; nothing else changes.
    virtual void cancelAppAutomationRun() { }
    // Whether an app-automation task exists (also while a cancelled one winds down).
    virtual bool hasAppAutomationRun() const { return false; }
};

class NoAutomationServices final : public AutomationServices {
public:
    void startAutomationScheduler() override { }
    void stopAutomationScheduler() override { }
    void resumeInterruptedAutomationRuns(const QDateTime&) override { }
    void triggerAutomationsForChangedCells(const SpreadsheetSheet&, const QList<CellAddress>&) override { }
    void scheduleAutomationPass(const SpreadsheetSheet&, const QList<CellAddress>&, std::shared_ptr<void>) override { }
};

} // namespace zavovoz
