#pragma once
// The store's AI prompt and URL-check runs: collecting the cells of a selection or of fresh
// edits into jobs, refusing a run that cannot happen, one background run of each kind at a
// time, applying the answers as undoable edits unless the cell changed meanwhile (stale), the
// per-cell run states and counters the grid and the status bar watch, the status line, and
// cancelling. Owned by its store; main thread only.

#include "AI/LocalAIModel.h"
#include "CellRuns/AIJob.h"
#include "CellRuns/AIJobQueue.h"
#include "CellRuns/CheckURLJob.h"
#include "CellRuns/CheckURLJobQueue.h"
#include "CellRuns/CheckURLParser.h"
#include "Model/CellRange.h"
#include "Model/SpreadsheetSheet.h"
#include "Store/CellRuns/CellRunKind.h"
#include "Store/Context/SheetCommand.h"
#include "Store/Models/CellRunStates.h"
#include "Store/Services/CellRunServices.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

class StoreAreas;
class StoreContext;

class StoreCellRuns final : public CellRunServices {
public:
    // Stand-ins of tests: the URL checker, and the backend every AI run uses.
    struct Overrides {
        std::shared_ptr<CheckURLPerforming> checkURLPerformer;
        std::function<std::shared_ptr<LocalAIModel>()> localAIModel;
    };

    // `store` must also be the store's areas (the store object implements both).
    explicit StoreCellRuns(StoreContext& store, Overrides overrides = {});
    ~StoreCellRuns() override;

    bool parsesAIPrompt(const QString& text) const override;
    bool parsesCheckURL(const QString& text) const override;

    // --- URL checks ---
    void runCheckURLForSelection() override;
    void startCheckURLRun(const QList<TableCell>& cells, const QString& noJobText) override;
    void cancelCheckURLRun() override;
    bool isCheckURLRunning() const { return m_checkURLRuns.isRunning(); }
    std::optional<QString> resolveCheckURL(const CheckURLExpression& expression, const SpreadsheetSheet& table) const;
    static QString checkURLSourceHash(const QString& raw, const QString& resolvedURL);
    QList<CheckURLJob> makeCheckURLJobs(const QList<TableCell>& cells) const;
    void applyCheckURLResults(const QList<CheckURLJobResult>& results);
    void finishCheckURLRun(bool cancelled);
    void updateCheckURLProgress();

    // --- AI prompt cells ---
    void runLocalAIForSelection() override;
    void startLocalAIRun(const QList<TableCell>& cells, const QString& noJobText) override;
    void cancelLocalAIRun() override;
    void setRequestLocalAISetup(std::function<void(const QString& reason)> request) override
    {
        m_requestLocalAISetup = std::move(request);
    }
    bool isLocalAIRunning() const override { return m_aiRuns.isRunning(); }
    void requestLocalAISetup(const QString& reason) override
    {
        if (m_requestLocalAISetup)
            m_requestLocalAISetup(reason);
    }
    // ZAVOVOZ_LOCAL_AI_USE_MOCK is exactly "1", or a self-check launch argument is given.
    static bool usesMockLocalAI();
    QList<AIJob> makeLocalAIJobs(const QList<TableCell>& cells) const;
    void applyAIJobResult(const AIJobResult& result);
    void commitLocalAIResult(const AIJobResult& result);
    void updateLocalAIProgress();
    void finishLocalAIRun(bool cancelled);

    // Never from a run's own report.
    void resetRuns() override;

private:
    bool admitsRun(bool sameKindRunning, const QString& runningText);
    void commitRunCells(SpreadsheetSheet& table, const QSet<CellAddress>& changed,
        const SheetCommand::CellSnapshots& before, const QString& actionName);
    // The cells of the active table the selected range shows, as the grid shows them.
    QList<TableCell> selectedTableCells();
    // The cells the grid shows again after `changed` landed in the active table.
    void publishCells(const SheetCommand::CellSnapshots& after);
    void refreshFormulaBar();

    StoreContext& m_store;
    StoreAreas& m_areas;
    Overrides m_overrides;
    CellRunKind<CheckURLRunTraits> m_checkURLRuns;
    CellRunKind<LocalAIRunTraits> m_aiRuns;
    std::function<void(const QString& reason)> m_requestLocalAISetup;
};

} // namespace zavovoz
