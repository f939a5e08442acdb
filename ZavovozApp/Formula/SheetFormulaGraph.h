#pragma once
// The dependency graph of one table's formulas: what each formula cell reads, indexed so
// that the formulas to recompute after a change are found without scanning every formula
// (cells and field columns are indexed; only range formulas are scanned). A value built on
// implicitly shared containers; copy freely; a copy is changed by one thread at a time.

#include "Formula/AddressMap.h"
#include "Formula/FormulaCellDependencies.h"
#include "Formula/FormulaRecalcStats.h"
#include "Formula/FormulaTrees.h"
#include "Formula/SheetFieldNameIndex.h"
#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <memory>
#include <utility>

namespace zavovoz {

class SheetFormulaGraph {
public:
    // Every map drops a key whose set becomes empty.
    AddressMap<FormulaCellDependencies> formulas;
    QHash<qint64, QSet<qint64>> formulaColumnsByFieldColumn; // field column -> formula columns
    AddressMap<CompactSet<CellAddress>> dependentsByCell; // cell -> formulas reading it
    QSet<CellAddress> rangeFormulas; // formulas with a range

    static SheetFormulaGraph build(const SpreadsheetSheet& sheet);

    // A text that does not tokenize or parse is registered with empty dependencies.
    void addFormula(const CellAddress& address, const QString& source, const SpreadsheetSheet& sheet,
        const SheetFieldNameIndex::Index& fieldNameIndex);
    void removeFormula(const CellAddress& address);
    // For a graph built formula by formula by a caller that parses them itself: registers a
    // formula the graph does not hold yet from its parsed entry; indexRanges() ends the build.
    void addParsedFormula(const CellAddress& address, const QString& source, const FormulaTrees::Entry& parsed,
        const SpreadsheetSheet& sheet, const SheetFieldNameIndex::Index& fieldNameIndex);
    void indexRanges();
    // Re-registers the changed addresses whose formula text changed, appeared or went away;
    // true when anything changed.
    bool update(const QSet<CellAddress>& changedCells, const SpreadsheetSheet& sheet);
    // True when a formula was added, removed or edited at one of the addresses.
    bool formulaSourcesChanged(const QSet<CellAddress>& changedCells, const SpreadsheetSheet& sheet) const;
    // Whether the changed cells that hold formulas themselves are among their dependents.
    enum class ChangedFormulas { excluded, included };
    // Formula cells reached from the changed cells through cell, range and field references.
    QSet<CellAddress> transitiveDependents(
        const QSet<CellAddress>& changedCells, ChangedFormulas changedFormulas) const;
    // Formulas whose rollups may read the changed fields (folded names; empty means any) of
    // the changed table.
    QSet<CellAddress> rollupDependents(const QUuid& changedSheetID, const QSet<QString>& changedFieldNames) const;
    QSet<CellAddress> formulaAddresses() const;
    QSet<CellAddress> rollupFormulaAddresses() const;

    // The formulas of the table (already holding the change) to recompute, keeping the
    // table's graph in the registry current: updated by what changed (a formula written,
    // changed or removed is re-registered alone, with the formulas that read its cell), and
    // rebuilt, with every formula affected, when a header of a table with a header row
    // changed, since that may change what every field reference names. Any thread.
    static std::pair<QSet<CellAddress>, FormulaRecalcStats> affectedFormulas(
        const SpreadsheetSheet& sheet, const QSet<CellAddress>& changedCells);

    // Compares the four maps; the range index is derived from them.
    friend bool operator==(const SheetFormulaGraph& left, const SheetFormulaGraph& right);

private:
    struct RangeIndex;
    // Ranges of rangeFormulas ordered by their top row, kept by build() and update() so that
    // incremental walks need not gather them again; none after addFormula or removeFormula
    // until the next of those, and then each walk gathers its own.
    std::shared_ptr<const RangeIndex> m_rangeIndex;
    // Up to this many formula edits of one update patch the range index; more rebuild it.
    static constexpr qsizetype patchedRangeEdits = 8;
    // More formula edits than this in one update, rewriting most formulas, build the graph anew.
    static constexpr qsizetype rebuiltUpdateEdits = 4096;
    // How many formulas of a column (second) name a field column (first): a field stays
    // under formulaColumnsByFieldColumn while one of them does.
    QHash<std::pair<qint64, qint64>, qint64> m_fieldNamings;

    std::shared_ptr<const RangeIndex> makeRangeIndex() const;
};

} // namespace zavovoz
