#pragma once
// The details of a run's steps for its history: which automation and step each result belongs
// to, and the cell each step aimed at with its values before and after. Applied update-field
// and create-record steps are replayed, in result order, on a running copy of the workbook
// from before the run, so two steps on one cell show the first one's value as the second
// one's old value. Nothing here writes or fails; the one read is the linked-record lookup of
// the target record rule, on a connection of its own. Used on the recording's thread; the
// repository must outlive it.

#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationRunContext.h"
#include "Model/Automation/AutomationRunResult.h"
#include "Model/Automation/AutomationRunTrigger.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Persistence/Repository/AutomationRunDetails.h"

#include <QHash>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class ProjectRepository;

class AutomationRunReplay {
public:
    // The cell an update-field step writes.
    struct UpdateFieldTarget {
        qint64 tableIndex = 0; // position in the workbook's tables
        qint64 row = 0; // 1-based, a header row counted
        qint64 column = 0; // 1-based
        QUuid recordID;
    };

    // A result's details with the status text ("succeeded", "skipped", "failed") and the
    // error text that its history row takes.
    struct ResultDetails {
        AutomationRunDetails details;
        QString statusText;
        std::optional<QString> errorText;
    };

    AutomationRunReplay(const ProjectRepository& repository, const QUuid& projectID)
        : m_repository(repository)
        , m_projectID(projectID)
    {
    }

    // The result's automation in the workbook before the run; when it is gone, one made from the
    // result (its name, its step, a trigger of the event's kind), not enabled.
    static Automation automationForRunResult(const AutomationRunResult& result, const Workbook& before);
    // The result's step, else the automation's primary step.
    static AutomationAction actionForRunResult(const AutomationRunResult& result, const Automation& automation);

    // Applied update-field and create-record steps change `running`; `after` is the run's
    // workbook after the whole run.
    ResultDetails resultRunDetails(const AutomationRunResult& result, const Automation& automation,
        const AutomationAction& action, const AutomationRunContext& context, Workbook& running,
        const Workbook& after) const;

    AutomationRunDetails runDetails(const Automation& automation, const AutomationAction& action,
        const AutomationRunTrigger& trigger, const Workbook& before, const Workbook& after,
        const AutomationRunContext& context, const std::optional<QUuid>& hintRecordID,
        const std::optional<QUuid>& createdRecordID, const std::optional<QString>& renderedValue) const;
    // `automation.action` is the step.
    std::optional<UpdateFieldTarget> updateFieldTarget(const Automation& automation,
        const AutomationRunTrigger& trigger, const std::optional<QUuid>& hintRecordID, const Workbook& workbook) const;
    // Writes the created record's mapped cells on the target table's first empty row of `running`.
    AutomationRunDetails createdRecordRunDetails(const Automation& automation, const AutomationRunTrigger& trigger,
        Workbook& running, const AutomationRunContext& context, const std::optional<QUuid>& createdRecordID) const;

    // The first data row whose cells are all blank, else the row after the last.
    static qint64 firstEmptyDataRow(const SpreadsheetSheet& table);
    // "succeeded", "skipped" or "failed".
    static QString statusText(AutomationRunStatus status);

    // Whether the table's cells are those of a state this replay, or the process's formula
    // registry, knows without formulas (matched by cells revision, so any other content
    // answers false): a plain-text write
    // into it then needs no recalculation. A pass replays thousands of writes one at a time.
    bool isKnownFormulaFree(const SpreadsheetSheet& table) const;
    void noteFormulaFree(const SpreadsheetSheet& table) const;

private:
    AutomationRunDetails updateReplay(const AutomationRunResult& result, const Automation& automation,
        const AutomationAction& action, const AutomationRunContext& context, Workbook& running) const;
    std::optional<QUuid> targetRecord(const SpreadsheetSheet& table, const std::optional<QUuid>& hintRecordID,
        const AutomationRunTrigger& trigger, const AutomationAction& action) const;

    const ProjectRepository& m_repository;
    QUuid m_projectID;
    mutable QHash<QUuid, quint64> m_formulaFreeRevisions;
};

} // namespace zavovoz
