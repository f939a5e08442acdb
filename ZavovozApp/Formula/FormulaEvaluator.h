#pragma once
// Computes formula cells: cells, fields, ranges and rollups of a table, operators with
// their type rules, the function library, a per-pass value cache and "#CIRC" for cycles.
// Failures are error values; nothing here throws. Evaluation recursion is bounded: a cell
// needed deeper than a fixed nesting is evaluated first on its own and the pass resumes, so
// long reference chains finish on any thread's stack. Stateless; any thread, several at
// once, on tables that do not change during the call.

#include "Formula/FormulaAST.h"
#include "Formula/FormulaEvaluationContext.h"
#include "Formula/FormulaEvaluationState.h"
#include "Formula/FormulaRecalcStats.h"
#include "Model/CellValue.h"
#include "Model/SpreadsheetSheet.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <optional>
#include <variant>

namespace zavovoz {

class FormulaEvaluator {
public:
    using Formulas = QSet<CellAddress>;
    using Results = QHash<CellAddress, QString>;

    // Whole-table recalculation: rebuilds and caches the table's graph (or drops it when
    // the table has no formulas) and writes every formula's value.
    static FormulaRecalcStats recalculateSheet(SpreadsheetSheet& sheet, const FormulaEvaluationContext& context);
    // Display texts of the recalculable formula cells among the given addresses.
    static Results evaluateFormulas(
        const SpreadsheetSheet& sheet, const Formulas& formulas, const FormulaEvaluationContext& context);
    // Writes results as computed values of cells that still hold recalculable formulas.
    static void applyValues(const Results& results, SpreadsheetSheet& sheet);

    static CellValue evaluateCell(const CellAddress& address, const SpreadsheetSheet& sheet,
        FormulaEvaluationState& state, const Formulas& formulas);
    static CellValue evaluateNode(const FormulaAST& node, const CellAddress& address, const SpreadsheetSheet& sheet,
        FormulaEvaluationState& state, const Formulas& formulas);
    static CellValue readStoredValue(QStringView text);

    static CellValue evaluateAggregate(const QString& name, const FormulaAggregateSource& source,
        const CellAddress& address, const SpreadsheetSheet& sheet, FormulaEvaluationState& state,
        const Formulas& formulas);
    static CellValue callFunction(const QString& name, const QList<CellValue>& arguments);
    // The values of the records linked from the formula's row, or the rollup's error.
    static std::variant<QList<CellValue>, FormulaError::Kind> rollupValues(const QString& linkField,
        const std::optional<QString>& targetField, qint64 formulaRow, const SpreadsheetSheet& sheet,
        FormulaEvaluationState& state, const Formulas& formulas);

    // Cell rules shared by the whole engine.
    static bool isRecalculableFormula(QStringView rawValue);
    static bool isRecalculableFormula(const QString& rawValue) { return isRecalculableFormula(QStringView(rawValue)); }
    static bool isRecalculableFormula(const CellText& rawValue);
    // AI prompt and URL-check cells: computed elsewhere, read here by their stored result.
    static bool isExternallyComputedFormula(QStringView rawValue);
    static bool isExternallyComputedFormula(const QString& rawValue)
    {
        return isExternallyComputedFormula(QStringView(rawValue));
    }
    static bool isExternallyComputedFormula(const CellText& rawValue);
    static bool sheetHasFormulas(const SpreadsheetSheet& sheet);
    static std::optional<double> numericOperand(const CellValue& value);
    static std::optional<bool> truthValue(const CellValue& value);
    // Stable; by row, then by column.
    static void sortRowMajor(QList<CellAddress>& addresses);

private:
    // The table's cell at an address when the caller has looked it up already (null when
    // there is none), or none when it has not.
    using KnownCell = std::optional<const Cell*>;

    static CellValue evaluateCellAt(const CellAddress& address, KnownCell cell, const SpreadsheetSheet& sheet,
        FormulaEvaluationState& state, const Formulas& formulas);
    static CellValue evaluateNestedCell(const CellAddress& address, KnownCell cell, const SpreadsheetSheet& sheet,
        FormulaEvaluationState& state, const Formulas& formulas);
    static CellValue evaluateFormulaCell(const FormulaEvaluationState::SheetKey& key, const Cell& cell,
        const SpreadsheetSheet& sheet, FormulaEvaluationState& state, const Formulas& formulas);
    static CellValue evaluateChain(const FormulaAST& node, const CellAddress& address, const SpreadsheetSheet& sheet,
        FormulaEvaluationState& state, const Formulas& formulas);
    static CellValue evaluateLazyCall(const FormulaAST& node, const CellAddress& address, const SpreadsheetSheet& sheet,
        FormulaEvaluationState& state, const Formulas& formulas);
    static CellValue applyOperator(const QString& op, const CellValue& left, const CellValue& right);
    static CellValue arithmetic(QChar op, const CellValue& left, const CellValue& right);
    static std::variant<QList<CellValue>, FormulaError::Kind> rangeValues(
        const CellRange& range, const SpreadsheetSheet& sheet, FormulaEvaluationState& state, const Formulas& formulas);
};

} // namespace zavovoz
