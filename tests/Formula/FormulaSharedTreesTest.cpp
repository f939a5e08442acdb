// Formulas of a column filled down share one parsed tree: the shape test, and whole tables
// whose values and graphs must be exactly what a parse of every formula on its own gives.
#include "FormulaTestSheets.h"

#include "Formula/FormulaEvaluator.h"
#include "Formula/FormulaParser.h"
#include "Formula/FormulaTrees.h"
#include "Formula/SheetFormulaGraph.h"
#include "Model/CellValueFormatter.h"

#include <gtest/gtest.h>

#include <functional>

namespace zavovoz {
namespace {

TEST(FormulaSharedTrees, SameShapeAcceptsOnlyReferencesMovedByTheRows)
{
    const struct {
        QString earlier;
        QString later;
        qint64 rows;
        bool same;
    } cases[] = {
        { "=A1*B1", "=A2*B2", 1, true }, { "=a9 + b9", "=a10 + b10", 1, true },
        { "=SUM(A1:A5)", "=SUM(A3:A7)", 2, true },
        { "=IF(C4>100,\"big\",\"small\")", "=IF(C5>100,\"big\",\"small\")", 1, true }, { "=A7-1", "=A5-1", -2, true },
        { "=TRUE", "=TRUE", 3, true }, { "=A5*2", "=A6*2", 2, false }, // moved by another count
        { "=A5+A1", "=A6+A1", 1, false }, // one reference stays
        { "=A5+B5", "=A6+C6", 1, false }, // other column letters
        { "=A5*10", "=A6*100", 1, false }, // a number, not a reference
        { "=A5&\"5\"", "=A6&\"6\"", 1, false }, // digits inside a string
        { "=A5&\"\\\"5\"", "=A6&\"\\\"6\"", 1, false }, // after an escaped quote
        { "={Q5}*A5", "={Q6}*A6", 1, false }, // inside a field reference
        { "=LOG10(A5)", "=LOG11(A6)", 1, false }, // a function name
        { "=F5 (A5)", "=F6 (A6)", 1, false }, // a function name before a space
        { "=A05+A5", "=A05+A6", 1, false }, // a row written with a leading zero stays put
        { "=A1", "=A0", -1, false }, { "=A999999999999999", "=A1000000000000000", 1, false }, // beyond the digits read
        { "=A5", "=A6+1", 1, false }, { "=A5+1", "=A6", 1, false },
        { QStringLiteral(u"=\u00C45"), QStringLiteral(u"=\u00C46"), 1, false }, // not ASCII
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormulaTrees::sameShape(c.earlier, c.later, c.rows), c.same)
            << qPrintable(c.earlier) << " -> " << qPrintable(c.later);
}

// Columns that share trees, columns whose traps must keep them apart, and columns that break
// off and start again.
SpreadsheetSheet filledTable()
{
    SpreadsheetSheet sheet;
    const auto put = [&](qint64 row, qint64 column, const QString& raw) {
        sheet.mutableCells().insert(CellAddress(row, column), Cell::fromRawValue(raw));
    };
    for (qint64 row = 1; row <= 30; ++row) {
        const QString r = QString::number(row);
        const QString next = QString::number(row + 1);
        put(row, 1, QString::number(row * 7 % 11));
        put(row, 2, QString::number(row % 4) + QStringLiteral(".5"));
        put(row, 3, QStringLiteral("=A%1*B%1").arg(r));
        put(row, 4, QStringLiteral("=C%1&\"%1\"&A%1").arg(r));
        put(row, 5, QStringLiteral("=SUM(A%1:C%2)").arg(r, next));
        put(row, 6, QStringLiteral("=C%1+A1").arg(r));
        put(row, 7, QStringLiteral("=IF(A%1>5,\"big\",C%1/(A%1-4))").arg(r));
        put(row, 8, QStringLiteral("=A3*2"));
        put(row, 9, row % 3 == 0 ? QStringLiteral("=B%1+1").arg(r) : QStringLiteral("=A%1+1").arg(r));
        put(row, 10, QStringLiteral("=A05+A%1").arg(r));
        put(row, 11,
            row % 5 == 0 ? QStringLiteral("=A%1*").arg(r)
                         : QStringLiteral("=K%1+A%2").arg(QString::number(row - 1), r));
        put(row, 12, QStringLiteral("=L%1+1").arg(QString::number(row + 1)));
    }
    sheet.ensureStableIdentifiers();
    return sheet;
}

// Every formula parsed and evaluated on its own, with no tree shared.
QHash<CellAddress, QString> valuesParsedOneByOne(const SpreadsheetSheet& sheet)
{
    FormulaEvaluator::Formulas formulas;
    for (auto it = sheet.cells().constBegin(); it != sheet.cells().constEnd(); ++it) {
        if (FormulaEvaluator::isRecalculableFormula(it->rawValue))
            formulas.insert(it.key());
    }
    QHash<CellAddress, QString> values;
    for (const CellAddress& address : formulas) {
        FormulaEvaluationState state(FormulaEvaluationContext::empty());
        const FormulaTrees::Entry entry = FormulaTrees::parse(sheet.cells().value(address).rawValue.toString());
        values.insert(address,
            entry.tree ? CellValueFormatter::displayText(
                FormulaEvaluator::evaluateNode(*entry.tree, address, sheet, state, formulas))
                       : FormulaError::displayText(entry.error));
    }
    return values;
}

TEST(FormulaSharedTrees, TablesGiveWhatEveryFormulaParsedOnItsOwnGives)
{
    SpreadsheetSheet sheet = filledTable();
    const QHash<CellAddress, QString> expected = valuesParsedOneByOne(sheet);
    ASSERT_EQ(expected.size(), 30 * 10);

    FormulaEvaluator::recalculateSheet(sheet, FormulaEvaluationContext::empty());
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        EXPECT_EQ(sheet.cells().value(it.key()).computedValue().value_or(QString()), it.value())
            << qPrintable(it.key().a1Reference());

    const FormulaEvaluator::Results results = FormulaEvaluator::evaluateFormulas(
        sheet, FormulaEvaluator::Formulas(expected.keyBegin(), expected.keyEnd()), FormulaEvaluationContext::empty());
    EXPECT_EQ(results, expected);

    SheetFormulaGraph oneByOne;
    const SheetFieldNameIndex::Index index = SheetFieldNameIndex::build(sheet);
    for (const CellAddress& address : expected.keys())
        oneByOne.addFormula(address, sheet.cells().value(address).rawValue, sheet, index);
    EXPECT_EQ(SheetFormulaGraph::build(sheet), oneByOne);
}

} // namespace
} // namespace zavovoz
