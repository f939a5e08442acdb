// The store's URL-check runs: jobs per distinct URL, one run at a time, batches applied as
// one undo step each, progress and final texts, cancel.
#include "Store/CellRuns/StoreCellRuns.h"

#include "CellRuns/CellRunSources.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/CheckURLRunModel.h"
#include "Store/Recalculation/StoreRecalculation.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "Support/TextServices.h"

#include <QSet>

namespace zavovoz {

namespace {

CheckURLCellRunState checkURLState(CellRunPhase phase, const QString& message = {})
{
    return CheckURLCellRunState { phase, message };
}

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
        if (seen.contains(address))
            continue;
        seen.insert(address);
        const QString raw = table.rawValue(address.row, address.column);
        const std::optional<CheckURLExpression> expression = CheckURLParser::parse(raw);
        const std::optional<QString> url = expression ? resolveCheckURL(*expression, table) : std::nullopt;
        if (!url)
            continue;
        auto found = jobs.find(*url);
        if (found == jobs.end()) {
            urls.append(*url);
            found = jobs.insert(*url, CheckURLJob { QUuid::createUuid(), table.id(), {}, *url, {} });
        }
        found->addresses.append(address);
        found->sourceHashes.insert(address, checkURLSourceHash(raw, *url));
    }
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
    if (!admitsRun(m_checkURLQueue != nullptr, QStringLiteral("CHECKURL is already running")))
        return;
    const QList<CheckURLJob> jobs = makeCheckURLJobs(cells);
    if (jobs.isEmpty()) {
        m_store.setStatusText(noJobText);
        return;
    }
    qint64 total = 0;
    for (const CheckURLJob& job : jobs)
        total += job.addresses.size();
    std::shared_ptr<CheckURLPerforming> performer = m_overrides.checkURLPerformer;
    if (!performer)
        performer = std::make_shared<URLSessionCheckURLPerformer>(10);
    m_checkURLQueue = std::make_unique<CheckURLJobQueue>(std::move(performer), total <= 500);
    m_store.checkURLRun().setCheckURLRunProgress(CheckURLRunProgress { total, 0, 0, 0, 0 });
    QHash<CellAddress, CheckURLCellRunState> states = checkURLStates();
    for (const CheckURLJob& job : jobs) {
        for (const CellAddress& address : job.addresses)
            states.insert(address, checkURLState(CellRunPhase::queued));
    }
    setCheckURLStates(states);
    m_store.checkURLRun().setIsCheckURLRunActive(true);
    m_store.setStatusText(QStringLiteral("Checking URLs 0 of ") + QString::number(total));
    CheckURLJobQueue* queue = m_checkURLQueue.get();
    // The queue dies with this object (and so with the store): nothing it reports outlives them.
    queue->run(
        jobs, [this](const QList<CheckURLJobResult>& results) { applyCheckURLResults(results); },
        [this, queue](bool cancelled) {
            if (m_checkURLQueue.get() != queue)
                return;
            finishCheckURLRun(cancelled);
        });
}

void StoreCellRuns::applyCheckURLResults(const QList<CheckURLJobResult>& results)
{
    if (results.isEmpty())
        return;
    QHash<CellAddress, CheckURLCellRunState> states = checkURLStates();
    std::optional<CheckURLRunProgress> progress = m_store.checkURLRun().checkURLRunProgress();
    SpreadsheetSheet table = m_store.workbook().activeSheet();
    SheetCommand::CellSnapshots before;
    QSet<CellAddress> changed;
    const auto count = [&progress](qint64 CheckURLRunProgress::*counter) {
        if (progress)
            ++((*progress).*counter);
    };
    for (const CheckURLJobResult& result : results) {
        const CellAddress& address = result.address;
        switch (result.kind) {
        case CheckURLJobResult::Kind::started:
            states.insert(address, checkURLState(CellRunPhase::running));
            continue;
        case CheckURLJobResult::Kind::cancelled:
            states.insert(address, checkURLState(CellRunPhase::cancelled));
            count(&CheckURLRunProgress::cancelled);
            continue;
        case CheckURLJobResult::Kind::stale:
            states.insert(address, checkURLState(CellRunPhase::stale));
            count(&CheckURLRunProgress::stale);
            continue;
        case CheckURLJobResult::Kind::success:
        case CheckURLJobResult::Kind::unreachable:
            break;
        }
        const QString raw = table.rawValue(address.row, address.column);
        const std::optional<CheckURLExpression> expression = CheckURLParser::parse(raw);
        const std::optional<QString> url = expression ? resolveCheckURL(*expression, table) : std::nullopt;
        if (!url || checkURLSourceHash(raw, *url) != result.sourceHash) {
            states.insert(address, checkURLState(CellRunPhase::stale));
            count(&CheckURLRunProgress::stale);
            continue;
        }
        const Cell* current = table.cells().cell(address);
        Cell cell = current ? *current : Cell::fromRawValue(raw);
        if (!before.contains(address))
            before.insert(address, CellSnapshot { current ? std::optional<Cell>(*current) : std::nullopt });
        const bool reached = result.kind == CheckURLJobResult::Kind::success;
        cell.setComputedValue(reached ? QString::number(result.statusCode) : QStringLiteral("#OFFLINE"));
        table.mutableCells().insert(address, cell);
        changed.insert(address);
        if (reached) {
            states.insert(address, checkURLState(CellRunPhase::done));
            count(&CheckURLRunProgress::completed);
        } else {
            states.insert(address, checkURLState(CellRunPhase::failed, result.reason));
            count(&CheckURLRunProgress::failed);
        }
    }
    if (!changed.isEmpty())
        commitRunCells(table, changed, before, QStringLiteral("Run CHECKURL"));
    setCheckURLStates(states);
    m_store.checkURLRun().setCheckURLRunProgress(progress);
    updateCheckURLProgress();
}

void StoreCellRuns::updateCheckURLProgress()
{
    const std::optional<CheckURLRunProgress>& progress = m_store.checkURLRun().checkURLRunProgress();
    if (!progress || !m_store.checkURLRun().isCheckURLRunActive())
        return;
    const qint64 processed = progress->completed + progress->failed + progress->cancelled + progress->stale;
    m_store.setStatusText(QStringLiteral("Checking URLs ") + QString::number(processed) + QStringLiteral(" of ")
        + QString::number(progress->total));
}

void StoreCellRuns::finishCheckURLRun(bool cancelled)
{
    if (m_checkURLQueue)
        m_checkURLQueue.release()->deleteLater();
    m_store.checkURLRun().setIsCheckURLRunActive(false);
    const std::optional<CheckURLRunProgress>& progress = m_store.checkURLRun().checkURLRunProgress();
    if (cancelled)
        m_store.setStatusText(QStringLiteral("CHECKURL cancelled"));
    else if (!progress)
        m_store.setStatusText(QStringLiteral("CHECKURL finished"));
    else
        m_store.setStatusText(QStringLiteral("CHECKURL finished: ") + QString::number(progress->completed)
            + QStringLiteral(" reachable, ") + QString::number(progress->failed) + QStringLiteral(" offline"));
}

void StoreCellRuns::cancelCheckURLRun()
{
    if (!m_checkURLQueue)
        return;
    m_checkURLQueue->cancel();
    QHash<CellAddress, CheckURLCellRunState> states = checkURLStates();
    for (auto it = states.begin(); it != states.end(); ++it) {
        if (it->phase == CellRunPhase::queued || it->phase == CellRunPhase::running)
            *it = checkURLState(CellRunPhase::cancelled);
    }
    setCheckURLStates(states);
    m_store.setStatusText(QStringLiteral("CHECKURL cancelled"));
}

} // namespace zavovoz
