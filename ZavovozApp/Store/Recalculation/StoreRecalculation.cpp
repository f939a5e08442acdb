#include "Store/Recalculation/StoreRecalculation.h"

#include "Formula/CrossTableFormulaPropagation.h"
#include "Formula/FormulaEngineRegistry.h"
#include "Formula/SheetFormulaGraph.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Context/StoreContext.h"
#include "Store/Recalculation/RecordLinkLookup.h"
#include "Store/Recalculation/WorkbookLinkGraphCache.h"
#include "Store/Saving/StoreDirtyMarks.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <memory>

namespace zavovoz {

namespace {

QSet<CellAddress> addressesOf(const FormulaEvaluator::Results& results)
{
    QSet<CellAddress> addresses;
    addresses.reserve(results.size());
    for (auto it = results.cbegin(); it != results.cend(); ++it)
        addresses.insert(it.key());
    return addresses;
}

// The results that change the table: a formula whose value stayed the same needs no save, no
// overlay and no propagation, which keeps a large recalculation's publishing small.
FormulaEvaluator::Results changedResults(const FormulaEvaluator::Results& results, const SpreadsheetSheet& table)
{
    FormulaEvaluator::Results changed;
    for (auto it = results.cbegin(); it != results.cend(); ++it) {
        const auto cell = table.cells().constFind(it.key());
        if (cell != table.cells().cend() && cell->computedValue() != it.value())
            changed.insert(it.key(), it.value());
    }
    return changed;
}

// The records whose cells a plain value edit changed, or none when the change may move what
// rollups link to (a header, a link field, a row without a record) or links are not known.
std::optional<QSet<QUuid>> valueEditRecords(const SpreadsheetSheet& table, const QSet<CellAddress>& changed,
    const FormulaEvaluationContext::LinkedTargetRecordIDs& links)
{
    if (!links)
        return std::nullopt;
    QSet<QUuid> records;
    for (const CellAddress& address : changed) {
        const std::optional<QUuid> record = table.recordID(address.row);
        if (address.row < table.firstRecordRow() || !record
            || table.columnType(address.column) == SheetColumnType::linkedRecord)
            return std::nullopt;
        records.insert(*record);
    }
    return records;
}

// Whether a rollup formula of `dependent` may read one of `records` of the table `changedID`:
// false only when every rollup of it into that table follows known links that miss them all.
bool mayReadRecords(const FormulaCellDependencies& formula, const CellAddress& address,
    const SpreadsheetSheet& dependent, const QUuid& changedID, const QSet<QUuid>& records,
    const FormulaEvaluationContext::LinkedTargetRecordIDs& links)
{
    const std::optional<QUuid> source = dependent.recordID(address.row);
    for (const FormulaCellDependencies::RollupDependency& rollup : formula.rollups) {
        if (rollup.targetSheetID && *rollup.targetSheetID != changedID)
            continue;
        const std::optional<QUuid> field = rollup.linkColumn ? dependent.fieldID(*rollup.linkColumn) : std::nullopt;
        const std::optional<QList<QUuid>> targets = source && field ? links(*source, *field) : std::nullopt;
        if (!targets)
            return true; // read by display names, or not resolved: cannot be ruled out
        for (const QUuid& target : *targets) {
            if (records.contains(target))
                return true;
        }
    }
    return false;
}

// The rollup cells among `candidates` whose links reach the edited records.
QSet<CellAddress> rollupsReadingRecords(const QSet<CellAddress>& candidates, const SpreadsheetSheet& dependent,
    const QUuid& changedID, const QSet<QUuid>& records, const FormulaEvaluationContext::LinkedTargetRecordIDs& links)
{
    const std::optional<SheetFormulaGraph> graph = FormulaEngineRegistry::shared().storedGraph(dependent.id());
    if (!graph)
        return candidates;
    QSet<CellAddress> reading;
    for (const CellAddress& address : candidates) {
        const FormulaCellDependencies* formula = graph->formulas.find(address);
        if (!formula || mayReadRecords(*formula, address, dependent, changedID, records, links))
            reading.insert(address);
    }
    return reading;
}

} // namespace

// What a background job evaluates: value copies taken on the main thread when it starts.
struct StoreRecalculation::BackgroundJob {
    QUuid tableID;
    qint64 generation = 0;
    Workbook workbook; // the edited table still in its stored form
    SpreadsheetSheet table; // with the edit, formulas not yet recomputed
    QSet<CellAddress> affected;
    QSet<CellAddress> changed;
};

StoreRecalculation::StoreRecalculation(StoreContext& store, StoreDirtyMarks& dirtyMarks)
    : m_store(store)
    , m_dirtyMarks(dirtyMarks)
    , m_linkGraphs(std::make_shared<WorkbookLinkGraphCache>())
{
}

FormulaRecalcStats StoreRecalculation::recalculateFormulasAfterEdit(
    SpreadsheetSheet& table, const QSet<CellAddress>& changed)
{
    auto [affected, stats] = SheetFormulaGraph::affectedFormulas(table, changed);
    if (affected.isEmpty()) {
        // A table without formulas of its own may still be read by rollups of other tables.
        applyRecalculatedValues(table, changed);
        return stats;
    }
    // A job still running for this table is overtaken below; its changes are recomputed here.
    QSet<CellAddress> allChanged = changed;
    const QSet<CellAddress> unpublished = m_unpublishedChanges.take(table.id());
    if (!unpublished.isEmpty()) {
        allChanged.unite(unpublished);
        const bool rebuilt = stats.rebuiltGraph;
        std::tie(affected, stats) = SheetFormulaGraph::affectedFormulas(table, allChanged);
        stats.rebuiltGraph = stats.rebuiltGraph || rebuilt;
    }
    const qint64 generation = advanceGeneration(table.id());
    if (affected.size() > synchronousFormulaLimit) {
        // The formulas the edit wrote show their own values when it returns; the formulas
        // that read them follow from the background job.
        QSet<CellAddress> written;
        for (const CellAddress& address : changed) {
            if (affected.contains(address))
                written.insert(address);
        }
        if (!written.isEmpty() && written.size() <= synchronousFormulaLimit) {
            const FormulaEvaluator::Results own = changedResults(
                FormulaEvaluator::evaluateFormulas(table, written, makeFormulaEvaluationContext(std::nullopt, table)),
                table);
            FormulaEvaluator::applyValues(own, table);
            markRecomputed(table, own);
        }
        startBackgroundJob(table, affected, allChanged, generation);
        m_unpublishedChanges.insert(table.id(), allChanged);
        return stats;
    }

    const FormulaEvaluator::Results results
        = FormulaEvaluator::evaluateFormulas(table, affected, makeFormulaEvaluationContext(std::nullopt, table));
    const FormulaEvaluator::Results changedValues = changedResults(results, table);
    FormulaEvaluator::applyValues(changedValues, table);
    markRecomputed(table, changedValues);
    // Other tables may read the recomputed cells as well as the edited ones.
    applyRecalculatedValues(table, allChanged + addressesOf(changedValues));
    stats.evaluatedFormulaCount = results.size();
    return stats;
}

FormulaRecalcStats StoreRecalculation::recalculateFormulasAfterReplacement(
    SpreadsheetSheet& table, const QSet<CellAddress>& changed)
{
    advanceGeneration(table.id());
    return recalculateFormulasAfterEdit(table, changed + m_unpublishedChanges.take(table.id()));
}

FormulaRecalcStats StoreRecalculation::recalculateSheetFormulas(
    SpreadsheetSheet& table, const std::optional<QSet<CellAddress>>& changed)
{
    // Every formula is recomputed from the table as it is now: nothing running may land later.
    advanceGeneration(table.id());
    m_unpublishedChanges.remove(table.id());
    // The evaluator rebuilds and stores the table's graph before it evaluates.
    const FormulaRecalcStats stats
        = FormulaEvaluator::recalculateSheet(table, makeFormulaEvaluationContext(std::nullopt, table));
    // Readers in other tables see the recomputed formulas as well as the changed cells.
    if (changed && !changed->isEmpty()) {
        const std::optional<SheetFormulaGraph> graph = FormulaEngineRegistry::shared().storedGraph(table.id());
        applyRecalculatedValues(table, graph ? *changed + graph->formulaAddresses() : *changed);
    }
    return stats;
}

FormulaEvaluationContext StoreRecalculation::makeFormulaEvaluationContext(
    const std::optional<LinkedRecordTargetGraph>& index, const std::optional<SpreadsheetSheet>& table) const
{
    const Workbook& workbook = m_store.workbook();
    QHash<QUuid, SpreadsheetSheet> sheets = FormulaEvaluationContext::sheetsKeyedByID(workbook.sheets());
    if (table)
        sheets.insert(table->id(), *table);
    if (index)
        return FormulaEvaluationContext(std::move(sheets), RecordLinkLookup::fromGraph(*index));
    // Without an index the project's links are read only when a rollup asks for them.
    const ProjectRepository& repository = m_store.projectRepository();
    return FormulaEvaluationContext(std::move(sheets),
        RecordLinkLookup::forProject(
            workbook, m_store.activeProjectID(), m_store.isFullWorkbookLoading(),
            [&repository](const QUuid& projectID) { return repository.loadRecordLinks(projectID); }, m_linkGraphs));
}

void StoreRecalculation::applyRecalculatedValues(const SpreadsheetSheet& table, const QSet<CellAddress>& changed,
    const std::optional<LinkedRecordTargetGraph>& index)
{
    const QHash<QUuid, QSet<CellAddress>> dependents = FormulaEngineRegistry::shared().rollupDependents(
        table.id(), CrossTableFormulaPropagation::changedFieldNames(table, changed));
    if (dependents.isEmpty())
        return;
    // One link lookup for every dependent table, so the links are read at most once.
    const FormulaEvaluationContext::LinkedTargetRecordIDs links
        = makeFormulaEvaluationContext(index, std::nullopt).linkedTargetRecordIDs;
    // After a plain value edit only the rollups linking to the edited records can change.
    const std::optional<QSet<QUuid>> editedRecords = valueEditRecords(table, changed, links);

    bool activeTableChanged = false;
    for (auto it = dependents.cbegin(); it != dependents.cend(); ++it) {
        const std::optional<qsizetype> position = m_store.workbook().indexOfSheet(it.key());
        if (!position)
            continue;
        // Built per table from the workbook as it is now, so that tables stored by earlier
        // rounds are read in their new state; the changed table may not be stored yet.
        FormulaEvaluationContext context = makeFormulaEvaluationContext(std::nullopt, table);
        context.linkedTargetRecordIDs = links;

        SpreadsheetSheet dependent = m_store.workbook().sheets().at(*position);
        const QSet<CellAddress> readers = editedRecords
            ? rollupsReadingRecords(it.value(), dependent, table.id(), *editedRecords, links)
            : it.value();
        const QSet<CellAddress> affected
            = readers.isEmpty() ? QSet<CellAddress>() : SheetFormulaGraph::affectedFormulas(dependent, readers).first;
        FormulaEvaluator::Results results;
        if (!affected.isEmpty()) {
            results = changedResults(FormulaEvaluator::evaluateFormulas(dependent, affected, context), dependent);
            FormulaEvaluator::applyValues(results, dependent);
        }
        storeTable(dependent);
        if (markRecomputed(dependent, results))
            activeTableChanged = activeTableChanged || m_store.workbook().activeSheet().id() == dependent.id();
    }
    if (activeTableChanged)
        m_store.reloadActiveTableWindow();
}

void StoreRecalculation::startBackgroundJob(const SpreadsheetSheet& table, const QSet<CellAddress>& affected,
    const QSet<CellAddress>& changed, qint64 generation)
{
    auto job = std::make_shared<const BackgroundJob>(
        BackgroundJob { table.id(), generation, m_store.workbook(), table, affected, changed });
    // The job reads the links through a repository of its own: the store's belongs to this thread.
    RecordLinkLookup::Links links = RecordLinkLookup::forProject(
        job->workbook, m_store.activeProjectID(), m_store.isFullWorkbookLoading(),
        [libraryPath = m_store.projectRepository().libraryPath()](const QUuid& id) {
            const ProjectRepository repository(ProjectRepository::Location::libraryFile, libraryPath);
            return repository.loadRecordLinks(id);
        },
        m_linkGraphs);
    QPointer<QObject> store(m_store.storeObject());
    ++m_runningJobs;
    QThreadPool::globalInstance()->start([this, job, links = std::move(links), store = std::move(store)]() mutable {
        QHash<QUuid, SpreadsheetSheet> sheets = FormulaEvaluationContext::sheetsKeyedByID(job->workbook.sheets());
        sheets.insert(job->tableID, job->table);
        const FormulaEvaluationContext context(std::move(sheets), std::move(links));
        FormulaEvaluator::Results results = FormulaEvaluator::evaluateFormulas(job->table, job->affected, context);
        // The result is published on the main thread, and only while the store still exists. The
        // call carries what publishing reads, not the tables: it waits for the main thread (for
        // good when the program ends first), and a whole project copy would wait with it.
        auto published = std::make_shared<const BackgroundJob>(
            BackgroundJob { job->tableID, job->generation, {}, {}, {}, job->changed });
        job.reset();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, published, results = std::move(results), store = std::move(store)] {
                // The store owns this area: while its object lives, so does the area.
                if (store)
                    publishBackgroundResult(*published, results);
            },
            Qt::QueuedConnection);
    });
}

void StoreRecalculation::publishBackgroundResult(const BackgroundJob& job, const FormulaEvaluator::Results& results)
{
    --m_runningJobs;
    // A later recalculation, or a replacement of the table or the workbook, overtook the job.
    if (m_formulaRecalcGenerations.value(job.tableID, 0) != job.generation)
        return;
    m_unpublishedChanges.remove(job.tableID);
    const std::optional<qsizetype> position = m_store.workbook().indexOfSheet(job.tableID);
    if (!position)
        return;
    SpreadsheetSheet current = m_store.workbook().sheets().at(*position);
    const QSet<CellAddress> evaluated = addressesOf(results);
    if (FormulaEngineRegistry::shared().graph(current).formulaSourcesChanged(evaluated, current)) {
        // A formula the job evaluated was changed since: recompute from the table as it is.
        recalculateFormulasAfterEdit(current, job.changed);
        storeTable(current);
        return;
    }
    const FormulaEvaluator::Results changedValues = changedResults(results, current);
    FormulaEvaluator::applyValues(changedValues, current);
    storeTable(current);
    markRecomputed(current, changedValues);
    m_store.setIsDirty(true);
    m_store.setStatusText(QStringLiteral("Recalculated %1 formulas").arg(results.size()));
    applyRecalculatedValues(current, job.changed + addressesOf(changedValues));
    reloadActiveWindowIfShown(job.tableID);
}

void StoreRecalculation::workbookReplaced()
{
    for (auto it = m_formulaRecalcGenerations.begin(); it != m_formulaRecalcGenerations.end(); ++it)
        ++it.value();
    m_unpublishedChanges.clear();
}

void StoreRecalculation::tablesRemoved(const QList<QUuid>& tableIDs)
{
    for (const QUuid& tableID : tableIDs) {
        if (m_formulaRecalcGenerations.contains(tableID))
            advanceGeneration(tableID);
        m_unpublishedChanges.remove(tableID);
    }
}

qint64 StoreRecalculation::formulaRecalcGeneration(const QUuid& tableID) const
{
    return m_formulaRecalcGenerations.value(tableID, 0);
}

qsizetype StoreRecalculation::runningRecalculationCount() const { return m_runningJobs; }

qint64 StoreRecalculation::advanceGeneration(const QUuid& tableID) { return ++m_formulaRecalcGenerations[tableID]; }

bool StoreRecalculation::markRecomputed(const SpreadsheetSheet& table, const FormulaEvaluator::Results& results)
{
    // The paged windows show the stored computed values, so recomputed cells are saved like
    // edited ones and shown over the windows until the save lands.
    QHash<CellAddress, std::optional<Cell>> marks;
    QHash<TableCellKey, std::optional<Cell>> overlay;
    marks.reserve(results.size());
    for (auto it = results.cbegin(); it != results.cend(); ++it) {
        const CellAddress& address = it.key();
        const auto cell = table.cells().constFind(address);
        const std::optional<Cell> stored = cell == table.cells().cend() ? std::nullopt : std::optional<Cell>(*cell);
        marks.insert(address, stored);
        const std::optional<QUuid> recordID = table.recordID(address.row);
        const std::optional<QUuid> fieldID = table.fieldID(address.column);
        if (recordID && fieldID)
            overlay.insert(TableCellKey { *recordID, *fieldID }, stored);
    }
    m_dirtyMarks.markCellsDirty(marks, table, StoreDirtyMarks::Cause::recomputed);
    if (overlay.isEmpty())
        return false;
    m_store.applyOptimisticCells(table.id(), overlay);
    return true;
}

void StoreRecalculation::storeTable(const SpreadsheetSheet& table)
{
    const std::optional<qsizetype> position = m_store.workbook().indexOfSheet(table.id());
    if (!position)
        return;
    Workbook workbook = m_store.workbook();
    workbook.mutableSheets()[*position] = table;
    m_store.setWorkbook(workbook);
}

void StoreRecalculation::reloadActiveWindowIfShown(const QUuid& tableID)
{
    if (m_store.workbook().activeSheet().id() == tableID)
        m_store.reloadActiveTableWindow();
}

} // namespace zavovoz
