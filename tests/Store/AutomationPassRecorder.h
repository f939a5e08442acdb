#pragma once
// Automation services for store tests that only remember every run after an edit the store asks
// for, at once or as a pass: the table as it was before the edit and the addresses it changed.

#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"
#include "Store/Services/AutomationServices.h"

#include <QList>

namespace zavovoz::testing {

struct AutomationPass {
    enum class Road { pass, direct };
    SpreadsheetSheet before;
    QList<CellAddress> changed;
    Road road = Road::pass;
};

class AutomationPassRecorder final : public AutomationServices {
public:
    explicit AutomationPassRecorder(QList<AutomationPass>& passes)
        : m_passes(passes)
    {
    }
    void startAutomationScheduler() override { }
    void stopAutomationScheduler() override { }
    void resumeInterruptedAutomationRuns(const QDateTime&) override { }
    void triggerAutomationsForChangedCells(const SpreadsheetSheet& before, const QList<CellAddress>& changed) override
    {
        m_passes.append({ before, changed, AutomationPass::Road::direct });
    }
    void scheduleAutomationPass(
        const SpreadsheetSheet& before, const QList<CellAddress>& changed, std::shared_ptr<void>) override
    {
        m_passes.append({ before, changed, AutomationPass::Road::pass });
    }

private:
    QList<AutomationPass>& m_passes;
};

} // namespace zavovoz::testing
