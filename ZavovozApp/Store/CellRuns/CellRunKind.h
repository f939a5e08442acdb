#pragma once
// What one kind of background cell run keeps, the same for AI prompt cells and URL checks: the
// one queue of its run, the run states of the active table's cells, the run's counters, the
// status line while it runs and once it has ended, and the cells a cancel leaves. The kind's
// traits name its queue, state and counters, the model the views watch them in, and its texts.
// Owned by the store's cell runs; main thread only.

#include "CellRuns/AIJob.h"
#include "CellRuns/AIJobQueue.h"
#include "CellRuns/CheckURLJobQueue.h"
#include "Model/SpreadsheetSheet.h"
#include "Persistence/Repository/TableCellKey.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Models/CellRunStates.h"
#include "Store/Models/CheckURLRunModel.h"
#include "Store/Models/CheckURLRunProgress.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zavovoz {

struct LocalAIRunTraits {
    using Queue = AIJobQueue;
    using State = AICellRunState;
    using Progress = AIRunProgress;
    using Model = AIRunModel;
    static Model& model(StoreContext& store) { return store.aiRun(); }
    static const Model::States& states(const Model& model) { return model.aiCellRunStatesByCell(); }
    static void setStates(Model& model, const Model::States& states) { model.setAICellRunStatesByCell(states); }
    static const std::optional<Progress>& progress(const Model& model) { return model.aiRunProgress(); }
    static void setProgress(Model& model, const std::optional<Progress>& progress) { model.setAIRunProgress(progress); }
    static bool isActive(const Model& model) { return model.isLocalAIRunActive(); }
    static void setActive(Model& model, bool active) { model.setIsLocalAIRunActive(active); }
    static QString progressText() { return QStringLiteral("Running Local AI "); }
    static QString cancelledText() { return QStringLiteral("Local AI cancelled"); }
    static QString finishedText() { return QStringLiteral("Local AI finished"); }
    static QString completedWords() { return QStringLiteral(" completed, "); }
    static QString failedWords() { return QStringLiteral(" failed"); }
};

struct CheckURLRunTraits {
    using Queue = CheckURLJobQueue;
    using State = CheckURLCellRunState;
    using Progress = CheckURLRunProgress;
    using Model = CheckURLRunModel;
    static Model& model(StoreContext& store) { return store.checkURLRun(); }
    static const Model::States& states(const Model& model) { return model.checkURLCellRunStatesByCell(); }
    static void setStates(Model& model, const Model::States& states) { model.setCheckURLCellRunStatesByCell(states); }
    static const std::optional<Progress>& progress(const Model& model) { return model.checkURLRunProgress(); }
    static void setProgress(Model& model, const std::optional<Progress>& progress)
    {
        model.setCheckURLRunProgress(progress);
    }
    static bool isActive(const Model& model) { return model.isCheckURLRunActive(); }
    static void setActive(Model& model, bool active) { model.setIsCheckURLRunActive(active); }
    static QString progressText() { return QStringLiteral("Checking URLs "); }
    static QString cancelledText() { return QStringLiteral("CHECKURL cancelled"); }
    static QString finishedText() { return QStringLiteral("CHECKURL finished"); }
    static QString completedWords() { return QStringLiteral(" reachable, "); }
    static QString failedWords() { return QStringLiteral(" offline"); }
};

template <typename Traits> class CellRunKind {
public:
    using Queue = typename Traits::Queue;
    using State = typename Traits::State;
    using Progress = typename Traits::Progress;
    using States = QHash<CellAddress, State>;

    explicit CellRunKind(StoreContext& store)
        : m_store(store)
    {
    }

    bool isRunning() const { return m_queue != nullptr; }
    // Whether `queue` is the run of now: the end of one let go since reports nothing.
    bool isCurrent(const Queue* queue) const { return m_queue.get() == queue; }

    // The run states of the active table by table address; a write replaces the whole map.
    // States of other tables, and of cells without a record or field, do not survive.
    States states() const
    {
        const SpreadsheetSheet table = m_store.workbook().activeSheet();
        States byAddress;
        const auto& kept = Traits::states(model());
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            const std::optional<qint64> row = table.rowForRecordID(it.key().recordID);
            const qsizetype column = table.fieldIDs().indexOf(it.key().fieldID);
            if (row && column >= 0)
                byAddress.insert(CellAddress(*row, column + 1), it.value());
        }
        return byAddress;
    }
    void setStates(const States& states)
    {
        const SpreadsheetSheet table = m_store.workbook().activeSheet();
        typename Traits::Model::States byKey;
        for (auto it = states.cbegin(); it != states.cend(); ++it) {
            const std::optional<QUuid> record = table.recordID(it.key().row);
            const std::optional<QUuid> field = table.fieldID(it.key().column);
            if (record && field)
                byKey.insert(TableCellKey { *record, *field }, it.value());
        }
        Traits::setStates(model(), byKey);
    }
    std::optional<Progress> progress() const { return Traits::progress(model()); }

    // The run of `queue` begins: its counters at 0 of `total`, `cells` queued, the status line.
    Queue* begin(std::unique_ptr<Queue> queue, qint64 total, const QList<CellAddress>& cells)
    {
        m_queue = std::move(queue);
        Traits::setProgress(model(), Progress { total, 0, 0, 0, 0 });
        States states = this->states();
        for (const CellAddress& cell : cells)
            states.insert(cell, State { CellRunPhase::queued, {} });
        setStates(states);
        Traits::setActive(model(), true);
        m_store.setStatusText(Traits::progressText() + QStringLiteral("0 of ") + QString::number(total));
        return m_queue.get();
    }

    // A cell's new state into `states`; one that ended counts once under `counter`.
    static void note(States& states, std::optional<Progress>& progress, const CellAddress& cell, CellRunPhase phase,
        qint64 Progress::*counter = nullptr, const QString& message = {})
    {
        states.insert(cell, State { phase, message });
        if (progress && counter)
            ++((*progress).*counter);
    }
    // The states and counters a report changed, and the status line that follows them.
    void publish(const States& states, const std::optional<Progress>& progress)
    {
        setStates(states);
        Traits::setProgress(model(), progress);
        showProgress();
    }
    void showProgress()
    {
        const std::optional<Progress>& progress = Traits::progress(model());
        if (!progress || !Traits::isActive(model()))
            return;
        const qint64 finished = progress->completed + progress->failed + progress->cancelled + progress->stale;
        m_store.setStatusText(Traits::progressText() + QString::number(finished) + QStringLiteral(" of ")
            + QString::number(progress->total));
    }

    // The run has ended: its queue goes once it has returned, and the status line says how.
    void finish(bool cancelled)
    {
        if (m_queue)
            m_queue.release()->deleteLater();
        Traits::setActive(model(), false);
        const std::optional<Progress>& progress = Traits::progress(model());
        if (cancelled)
            m_store.setStatusText(Traits::cancelledText());
        else if (!progress)
            m_store.setStatusText(Traits::finishedText());
        else
            m_store.setStatusText(Traits::finishedText() + QStringLiteral(": ") + QString::number(progress->completed)
                + Traits::completedWords() + QString::number(progress->failed) + Traits::failedWords());
    }

    void cancelQueue()
    {
        if (m_queue)
            m_queue->cancel();
    }
    // The cells still queued or running are shown cancelled.
    void markUnfinishedCancelled()
    {
        States states = this->states();
        for (auto it = states.begin(); it != states.end(); ++it) {
            if (it->phase == CellRunPhase::queued || it->phase == CellRunPhase::running)
                *it = State { CellRunPhase::cancelled, {} };
        }
        setStates(states);
    }

    // Never from a report of the run.
    void dropQueue() { m_queue.reset(); }
    void setInactive() { Traits::setActive(model(), false); }

private:
    typename Traits::Model& model() const { return Traits::model(m_store); }

    StoreContext& m_store;
    std::unique_ptr<Queue> m_queue;
};

} // namespace zavovoz
