/*
 * Keeps one formula graph per table id, and beside the graphs the cell revisions at which a table
 * was found to hold no formula, all behind one mutex. A graph comes from a full build, from an
 * outside store or from an update in place, and leaves as a copy. The formula-free notes feed back
 * into updatedGraph, which can then start from an empty graph instead of passing over the whole
 * table.
 */
#include "Formula/FormulaEngineRegistry.h"

#include "Formula/FormulaRangeAggregates.h"

namespace zavovoz {

FormulaEngineRegistry& FormulaEngineRegistry::shared()
{
    // Constructed on the first call; the language makes that happen once even when several threads
    // arrive together.
    static FormulaEngineRegistry registry;
    return registry;
}

SheetFormulaGraph FormulaEngineRegistry::graph(const SpreadsheetSheet& sheet, Rebuild rebuild)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (rebuild == Rebuild::ifMissing) {
        const auto found = m_graphs.constFind(sheet.id());
        if (found != m_graphs.constEnd())
            return found.value();
    }
    // Built with the lock still held, so threads asking for the same missing graph wait and then
    // find it rather than each building their own.
    SheetFormulaGraph built = SheetFormulaGraph::build(sheet);
    m_graphs.insert(sheet.id(), built);
    return built;
}

void FormulaEngineRegistry::store(const SheetFormulaGraph& graph, const SpreadsheetSheet& sheet)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_graphs.insert(sheet.id(), graph);
}

SheetFormulaGraph FormulaEngineRegistry::updatedGraph(
    const SpreadsheetSheet& sheet, const QSet<CellAddress>& changedCells)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_graphs.find(sheet.id());
    if (found == m_graphs.end()) {
        // Content seen without a formula before the edit holds none but those it wrote.
        SheetFormulaGraph graph;
        // Updating an empty graph is complete only if changedCells covers all cells that differ
        // from the formula-free base. A base revision of 0 is not looked up and leads to a full
        // build.
        if (sheet.cellsBaseRevision() != 0 && knownFormulaFree(sheet.id(), sheet.cellsBaseRevision()))
            graph.update(changedCells, sheet);
        else
            graph = SheetFormulaGraph::build(sheet);
        return *m_graphs.insert(sheet.id(), std::move(graph));
    }
    found->update(changedCells, sheet);
    return *found;
}

// The formula-free notes stay: they belong to a revision of the cells, not to the graph.
void FormulaEngineRegistry::removeGraph(const SpreadsheetSheet& sheet)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_graphs.remove(sheet.id());
}

void FormulaEngineRegistry::removeGraphs(const QList<QUuid>& sheetIDs)
{
    if (sheetIDs.isEmpty())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        for (const QUuid& id : sheetIDs) {
            m_graphs.remove(id);
            m_formulaFreeRevisions.remove(id);
            m_formulaFreeStarts.remove(id);
        }
    }
    // Called after the inner block has released m_lock, so the registry stays usable while the
    // aggregate tables are dropped.
    FormulaRangeAggregates::shared().removeTables(sheetIDs);
}

void FormulaEngineRegistry::noteFormulaFree(const QUuid& sheetID, quint64 cellsRevision, Kept kept)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    // Replaced for both kinds of note, so a start revision also counts as the latest until the
    // next note.
    m_formulaFreeRevisions.insert(sheetID, cellsRevision);
    if (kept != Kept::asStart)
        return;
    QList<quint64>& starts = m_formulaFreeStarts[sheetID];
    // A repeated start keeps its old place and is not made younger.
    if (starts.contains(cellsRevision))
        return;
    // Makes room before appending: after starts 1 to 9 are noted in turn, 2 to 9 remain.
    if (starts.size() >= keptStarts)
        starts.removeFirst();
    starts.append(cellsRevision);
}

bool FormulaEngineRegistry::isKnownFormulaFree(const QUuid& sheetID, quint64 cellsRevision)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return knownFormulaFree(sheetID, cellsRevision);
}

// Revisions must match exactly. With 12 as the latest and 5 and 9 as starts, 9 is known but 10 is
// not.
bool FormulaEngineRegistry::knownFormulaFree(const QUuid& sheetID, quint64 cellsRevision) const
{
    const auto found = m_formulaFreeRevisions.constFind(sheetID);
    if (found != m_formulaFreeRevisions.cend() && *found == cellsRevision)
        return true;
    const auto starts = m_formulaFreeStarts.constFind(sheetID);
    return starts != m_formulaFreeStarts.cend() && starts->contains(cellsRevision);
}

SheetFormulaGraph FormulaEngineRegistry::buildAndStore(const SpreadsheetSheet& sheet)
{
    // Takes no lock here, because graph takes it and the mutex cannot be locked twice by one
    // thread.
    return graph(sheet, Rebuild::always);
}

std::optional<SheetFormulaGraph> FormulaEngineRegistry::storedGraph(const QUuid& sheetID)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_graphs.constFind(sheetID);
    if (found == m_graphs.constEnd())
        return std::nullopt;
    return found.value();
}

// A table without a stored graph is missing from the result just like one without dependents, so
// absence does not prove that nothing there reads the changed fields.
QHash<QUuid, QSet<CellAddress>> FormulaEngineRegistry::rollupDependents(
    const QUuid& changedSheetID, const QSet<QString>& changedFieldNames)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    QHash<QUuid, QSet<CellAddress>> result;
    for (auto it = m_graphs.constBegin(); it != m_graphs.constEnd(); ++it) {
        if (it.key() == changedSheetID)
            continue;
        QSet<CellAddress> dependents = it.value().rollupDependents(changedSheetID, changedFieldNames);
        if (!dependents.isEmpty())
            result.insert(it.key(), std::move(dependents));
    }
    return result;
}

} // namespace zavovoz
