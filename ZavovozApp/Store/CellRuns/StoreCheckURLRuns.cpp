// The store's URL-check runs: jobs per distinct URL, one run at a time, batches applied as
// one undo step each, progress and final texts, cancel.
#include "Store/CellRuns/StoreCellRuns.h"

#include "CellRuns/CellRunSources.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Recalculation/StoreRecalculation.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Support/TextServices.h"

#include <QSet>

namespace zavovoz {

namespace {

using CheckURLRuns = CellRunKind<CheckURLRunTraits>;

} // namespace

std::optional<QString> StoreCellRuns::resolveCheckURL(
    const CheckURLExpression& expression, const SpreadsheetSheet& table) const
{
    QString candidate;
    if (expression.literalURL)
        candidate = *expression.literalURL;
    else if (expression.reference)
        candidate = table.displayValue(expression.reference->row, expression.reference->column);
    else
        return std::nullopt;
    candidate = TextServices::trimmed(candidate);
    if (candidate.isEmpty())
        return std::nullopt;
    return candidate.contains(QLatin1StringView("://")) ? candidate : QStringLiteral("https://") + candidate;
}

// Covers the cell's raw text and the URL it led to, so an edit of the formula or of the cell it
// refers to shows up as a different hash. Jobs and answers must both be hashed here, or each
// answer would look stale.
QString StoreCellRuns::checkURLSourceHash(const QString& raw, const QString& resolvedURL)
{
    return CellRunSources::sourceHash(raw, resolvedURL);
}

QList<CheckURLJob> StoreCellRuns::makeCheckURLJobs(const QList<TableCell>& cells) const
{
    const SpreadsheetSheet table = m_store.workbook().activeSheet();
    QSet<CellAddress> seen;
    QList<QString> urls;
    QHash<QString, CheckURLJob> jobs;
    for (const TableCell& cell : cells) {
        const CellAddress address = cell.address();
        // A cell given twice would otherwise be queued and counted twice.
        if (seen.contains(address))
            continue;
        seen.insert(address);
        const QString raw = table.rawValue(address.row, address.column);
        const std::optional<CheckURLExpression> expression = CheckURLParser::parse(raw);
        // Cells that hold no check, or whose URL is blank, are passed over and do not count in the
        // run's total.
        const std::optional<QString> url = expression ? resolveCheckURL(*expression, table) : std::nullopt;
        if (!url)
            continue;
        // Cells with the same URL share a job. If A and C resolve to one URL and B to another,
        // there are two jobs, with addresses [A, C] and [B], and three cells in all.
        auto found = jobs.find(*url);
        if (found == jobs.end()) {
            urls.append(*url);
            found = jobs.insert(*url, CheckURLJob { QUuid::createUuid(), table.id(), {}, *url, {} });
        }
        found->addresses.append(address);
        // Hashed per cell, because cells that share a URL may have reached it through different
        // raw texts.
        found->sourceHashes.insert(address, checkURLSourceHash(raw, *url));
    }
    // QHash keeps no order, so the jobs are read back in the order their URLs first turned up.
    QList<CheckURLJob> ordered;
    ordered.reserve(urls.size());
    for (const QString& url : urls)
        ordered.append(jobs.value(url));
    return ordered;
}

void StoreCellRuns::runCheckURLForSelection()
{
    startCheckURLRun(selectedTableCells(), QStringLiteral("Select CHECKURL cells first"));
}

void StoreCellRuns::startCheckURLRun(const QList<TableCell>& cells, const QString& noJobText)
{
    if (!admitsRun(m_checkURLRuns.isRunning(), QStringLiteral("CHECKURL is already running")))
        return;
    const QList<CheckURLJob> jobs = makeCheckURLJobs(cells);
    // Leaves before begin, so the states and counters of the run before stay as they are.
    if (jobs.isEmpty()) {
        m_store.setStatusText(noJobText);
        return;
    }
    // The total counts cells and not jobs, since the results are reported and counted per cell.
    QList<CellAddress> queued;
    for (const CheckURLJob& job : jobs)
        queued.append(job.addresses);
    const qint64 total = queued.size();
    std::shared_ptr<CheckURLPerforming> performer = m_overrides.checkURLPerformer;
    if (!performer)
        performer = std::make_shared<URLSessionCheckURLPerformer>(10);
    // begin must come before run: it stores the queue that isCurrent compares with and sets the
    // queued states and counters the reports build on. The returned pointer does not own the
    // queue. The second argument goes by cells, true at 500 and false at 501.
    CheckURLJobQueue* queue
        = m_checkURLRuns.begin(std::make_unique<CheckURLJobQueue>(std::move(performer), total <= 500), total, queued);
    // The queue dies with this object (and so with the store): nothing it reports outlives them.
    queue->run(
        jobs, [this](const QList<CheckURLJobResult>& results) { applyCheckURLResults(results); },
        [this, queue](bool cancelled) {
            if (m_checkURLRuns.isCurrent(queue))
                finishCheckURLRun(cancelled);
        });
}

// Works through a batch on local copies of the states, counters and table, then commits and
// publishes them once. That makes the whole batch one undo step and one update of the views.
void StoreCellRuns::applyCheckURLResults(const QList<CheckURLJobResult>& results)
{
    if (results.isEmpty())
        return;
    CheckURLRuns::States states = m_checkURLRuns.states();
    std::optional<CheckURLRunProgress> progress = m_checkURLRuns.progress();
    SpreadsheetSheet table = m_store.workbook().activeSheet();
    SheetCommand::CellSnapshots before;
    QSet<CellAddress> changed;
    const auto note
        = [&](const CellAddress& address, CellRunPhase phase, qint64 CheckURLRunProgress::*counter = nullptr,
              const QString& message = {}) { CheckURLRuns::note(states, progress, address, phase, counter, message); };
    for (const CheckURLJobResult& result : results) {
        const CellAddress& address = result.address;
        switch (result.kind) {
        case CheckURLJobResult::Kind::started:
            // No counter here: the cell has not ended, and each cell should add to the finished
            // count once, when it does.
            note(address, CellRunPhase::running);
            continue;
        case CheckURLJobResult::Kind::cancelled:
            note(address, CellRunPhase::cancelled, &CheckURLRunProgress::cancelled);
            continue;
        case CheckURLJobResult::Kind::stale:
            note(address, CellRunPhase::stale, &CheckURLRunProgress::stale);
            continue;
        case CheckURLJobResult::Kind::success:
        case CheckURLJobResult::Kind::unreachable:
            break;
        }
        // The cell is read again because it may have changed while the check ran. If it no longer
        // parses, or the cell it refers to now shows another URL, the hash test fails and the
        // answer is dropped as stale.
        const QString raw = table.rawValue(address.row, address.column);
        const std::optional<CheckURLExpression> expression = CheckURLParser::parse(raw);
        const std::optional<QString> url = expression ? resolveCheckURL(*expression, table) : std::nullopt;
        if (!url || checkURLSourceHash(raw, *url) != result.sourceHash) {
            note(address, CellRunPhase::stale, &CheckURLRunProgress::stale);
            continue;
        }
        const Cell* current = table.cells().cell(address);
        Cell cell = current ? *current : Cell::fromRawValue(raw);
        // The first snapshot is kept if an address comes twice, so undo returns to the state
        // before the batch.
        if (!before.contains(address))
            before.insert(address, CellSnapshot { current ? std::optional<Cell>(*current) : std::nullopt });
        const bool reached = result.kind == CheckURLJobResult::Kind::success;
        cell.setComputedValue(reached ? QString::number(result.statusCode) : QStringLiteral("#OFFLINE"));
        table.mutableCells().insert(address, cell);
        changed.insert(address);
        if (reached)
            note(address, CellRunPhase::done, &CheckURLRunProgress::completed);
        else
            note(address, CellRunPhase::failed, &CheckURLRunProgress::failed, result.reason);
    }
    // A batch of starts, cancels or stale answers writes no cell and so leaves no undo step.
    if (!changed.isEmpty())
        commitRunCells(table, changed, before, QStringLiteral("Run CHECKURL"));
    m_checkURLRuns.publish(states, progress);
}

// With 2 completed, 1 failed and 1 stale of 10, the line reads "Checking URLs 4 of 10".
void StoreCellRuns::updateCheckURLProgress() { m_checkURLRuns.showProgress(); }

// With 5 completed and 2 failed the line reads "CHECKURL finished: 5 reachable, 2 offline"; stale
// cells are not mentioned.
void StoreCellRuns::finishCheckURLRun(bool cancelled) { m_checkURLRuns.finish(cancelled); }

void StoreCellRuns::cancelCheckURLRun()
{
    if (!m_checkURLRuns.isRunning())
        return;
    // The queue is told to stop but is kept, so isRunning stays true and a new run is refused
    // until the queue's end report reaches finishCheckURLRun.
    m_checkURLRuns.cancelQueue();
    m_checkURLRuns.markUnfinishedCancelled();
    m_store.setStatusText(QStringLiteral("CHECKURL cancelled"));
}

} // namespace zavovoz
