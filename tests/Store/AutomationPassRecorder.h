#pragma once
// Automation services for store tests that only remember every pass the store asks for: the
// table as it was before the edit and the addresses the edit changed.

#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"
#include "Store/Services/AutomationServices.h"

#include <QList>

namespace zavovoz::testing {

struct AutomationPass {
    SpreadsheetSheet before;
    QList<CellAddress> changed;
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
    void scheduleAutomationPass(const SpreadsheetSheet& before, const QList<CellAddress>& changed) override
    {
        m_passes.append({ before, changed });
    }

private:
    QList<AutomationPass>& m_passes;
};

} // namespace zavovoz::testing
