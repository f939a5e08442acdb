#pragma once
// The process-wide cache of one SheetFormulaGraph per table id. Every access holds one
// plain, non-recursive lock, also across graph builds and the cross-table rollup scan;
// nothing under it calls back into the registry. Graphs are handed out as copies; the
// later store wins. Any thread.

#include "Formula/SheetFormulaGraph.h"
#include "Model/SpreadsheetSheet.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <mutex>
#include <optional>

namespace zavovoz {

class FormulaEngineRegistry {
public:
    static FormulaEngineRegistry& shared();

    enum class Rebuild { ifMissing, always };

    // The stored graph of the table, or one built from it now and stored.
    SheetFormulaGraph graph(const SpreadsheetSheet& sheet, Rebuild rebuild = Rebuild::ifMissing);
    void store(const SheetFormulaGraph& graph, const SpreadsheetSheet& sheet);
    // The stored graph brought up to date with the changed cells of the table in place (so
    // that a large graph is not copied for one edit), or one built from the table now and
    // stored; a copy of it.
    SheetFormulaGraph updatedGraph(const SpreadsheetSheet& sheet, const QSet<CellAddress>& changedCells);
    void removeGraph(const SpreadsheetSheet& sheet);
    // Drops the graphs of tables that left their document: closed, replaced or deleted.
    void removeGraphs(const QList<QUuid>& sheetIDs);
    // Builds the table's graph and stores it under one holding of the lock.
    SheetFormulaGraph buildAndStore(const SpreadsheetSheet& sheet);
    // The stored graph, without building one.
    std::optional<SheetFormulaGraph> storedGraph(const QUuid& sheetID);
    // For every other table's stored graph, its formulas whose rollups may read the changed
    // fields of the changed table; only non-empty sets.
    QHash<QUuid, QSet<CellAddress>> rollupDependents(
        const QUuid& changedSheetID, const QSet<QString>& changedFieldNames);

    // That the table held no recalculable formula at that revision of its cells
    // (SpreadsheetSheet::cellsRevision), so that a later look at the same content needs no
    // pass over its cells. The latest revision per table is kept, and besides it the last few
    // noted as `Kept::asStart`: a content that later work comes back to while other notes
    // follow (an edit's result, which the automations' pass over it starts from and, after
    // that pass's own notes, the pass's history again). A table leaving drops them.
    enum class Kept { latest, asStart };
    void noteFormulaFree(const QUuid& sheetID, quint64 cellsRevision, Kept kept = Kept::latest);
    bool isKnownFormulaFree(const QUuid& sheetID, quint64 cellsRevision);

    FormulaEngineRegistry(const FormulaEngineRegistry&) = delete;
    FormulaEngineRegistry& operator=(const FormulaEngineRegistry&) = delete;

private:
    FormulaEngineRegistry() = default;
    // isKnownFormulaFree with the lock held.
    bool knownFormulaFree(const QUuid& sheetID, quint64 cellsRevision) const;

    std::mutex m_lock;
    QHash<QUuid, SheetFormulaGraph> m_graphs;
    QHash<QUuid, quint64> m_formulaFreeRevisions;
    static constexpr qsizetype keptStarts = 8;
    QHash<QUuid, QList<quint64>> m_formulaFreeStarts; // oldest first
};

} // namespace zavovoz
