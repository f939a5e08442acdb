// Aggregates over linked records, by link-cell names and by record-link answers.
#include "FormulaTestSheets.h"

#include "Formula/FormulaEvaluator.h"
#include "Model/LinkedRecordDisplaySource.h"

#include <gtest/gtest.h>

#include <memory>

namespace zavovoz {
namespace {

using testing::at;
using testing::makeSheet;
using testing::put;

class FormulaRollup : public ::testing::Test {
protected:
    void SetUp() override
    {
        tasks = makeSheet({ { "A1", "Title" }, { "B1", "Hours" }, { "C1", "Parent" }, { "A2", "Write" }, { "B2", "3" },
                              { "A3", "Test" }, { "B3", "4.5" }, { "A4", " wr\u00EFte " }, { "B4", "1" },
                              { "A5", "Ship" }, { "B5", "=2*3" } },
            true);
        tasks.mutableCells()[at("B5")].setComputedValue("60");
        projects = makeSheet(
            { { "A1", "Name" }, { "B1", "Tasks" }, { "C1", "Total" }, { "A2", "Alpha" }, { "B2", "Write,  test" },
                { "A3", "Beta" }, { "B3", " " }, { "A4", "Gamma" }, { "B4", "Ship" } },
            true);
        link(projects, 2, tasks, tasks.fieldIDs()[0]);
    }

    static void link(
        SpreadsheetSheet& sheet, qint64 column, const SpreadsheetSheet& target, std::optional<QUuid> displayFieldID)
    {
        sheet.mutableColumnTypes().insert(column, SheetColumnType::linkedRecord);
        FieldOptions options;
        options.linkedRecord = LinkedRecordFieldOptions(target.id(), std::nullopt, true, displayFieldID);
        sheet.mutableFieldOptions().insert(column, options);
    }

    QString rollup(
        const QString& formula, const char* where = "C2", FormulaEvaluationContext::LinkedTargetRecordIDs links = {})
    {
        SpreadsheetSheet sheet = projects;
        put(sheet, where, formula);
        const FormulaEvaluationContext context(
            FormulaEvaluationContext::sheetsKeyedByID({ tasks, projects }), std::move(links));
        return FormulaEvaluator::evaluateFormulas(sheet, { at(where) }, context).value(at(where));
    }

    SpreadsheetSheet tasks;
    SpreadsheetSheet projects;
};

TEST_F(FormulaRollup, AggregatesTheRecordsNamedInTheLinkCell)
{
    EXPECT_EQ(rollup("=SUM({Tasks}.{Hours})"), "8.5"); // both records called "write" count
    EXPECT_EQ(rollup("=COUNT({tasks})"), "3");
    EXPECT_EQ(rollup("=COUNTA({ T\u00C4SKS })"), "3");
    EXPECT_EQ(rollup("=MAX({Tasks}.{Hours})"), "4.5");
    EXPECT_EQ(rollup("=SUM({Tasks})"), "#ROLLUP");
    EXPECT_EQ(rollup("=SUM({Tasks}.{Missing})"), "#FIELD");
    EXPECT_EQ(rollup("=SUM({Name}.{Hours})"), "#ROLLUP");
    EXPECT_EQ(rollup("=SUM({Nope}.{Hours})"), "#FIELD");
    // An empty link cell has no records, whatever the target field is.
    EXPECT_EQ(rollup("=SUM({Tasks}.{Hours})", "C3"), "0");
    EXPECT_EQ(rollup("=COUNT({Tasks})", "C3"), "0");
    EXPECT_EQ(rollup("=SUM({Tasks}.{Missing})", "C3"), "0");
    // Formula cells of other tables are read by their stored results.
    EXPECT_EQ(rollup("=SUM({Tasks}.{Hours})", "C4"), "60");
}

TEST_F(FormulaRollup, UsesTheDisplayFieldOrColumnOne)
{
    FieldOptions options = projects.fieldOptions().value(2);
    options.linkedRecord->displayFieldID = tasks.fieldIDs()[1];
    projects.mutableFieldOptions().insert(2, options);
    put(projects, "B2", "4.5, 1");
    EXPECT_EQ(rollup("=COUNT({Tasks})"), "2");

    options.linkedRecord->displayFieldID = std::nullopt;
    projects.mutableFieldOptions().insert(2, options);
    put(projects, "B2", "ship");
    EXPECT_EQ(rollup("=SUM({Tasks}.{Hours})"), "60");
}

TEST_F(FormulaRollup, RecordLinksWinOverTheLinkCellText)
{
    const QUuid alpha = *projects.recordID(2);
    const QUuid linkField = projects.fieldIDs()[1];
    const QUuid test = *tasks.recordID(3);
    const auto links = [=](const QUuid& record, const QUuid& field) -> std::optional<QList<QUuid>> {
        if (field != linkField)
            return std::nullopt;
        if (record == alpha)
            return QList<QUuid> { test, test };
        return QList<QUuid> {};
    };
    EXPECT_EQ(rollup("=SUM({Tasks}.{Hours})", "C2", links), "9");
    EXPECT_EQ(rollup("=COUNT({Tasks})", "C4", links), "0"); // the cell names Ship, the links say none
}

TEST_F(FormulaRollup, AnswersFromADisplaySource)
{
    struct Source : LinkedRecordDisplaySource {
        QUuid target;
        QList<QUuid> linkedRecordIDs(const QUuid&, const QUuid&) const override { return { target }; }
        std::optional<SheetColumnType> columnType(const QUuid&) const override { return std::nullopt; }
        std::optional<LinkedRecordFieldOptions> linkedRecordOptions(const QUuid&) const override { return {}; }
        std::optional<LookupFieldOptions> lookupOptions(const QUuid&) const override { return {}; }
        std::optional<QUuid> primaryFieldID(const QUuid&) const override { return {}; }
        QString displayValue(const QUuid&, const QUuid&) const override { return {}; }
    };
    auto source = std::make_shared<Source>();
    source->target = *tasks.recordID(4);
    EXPECT_EQ(rollup("=SUM({Tasks}.{Hours})", "C3", FormulaEvaluationContext::linkedTargetsFrom(source)), "1");
}

TEST_F(FormulaRollup, MissingTargetTableAndSelfLinks)
{
    put(projects, "C2", "=SUM({Tasks}.{Hours})");
    const FormulaEvaluationContext withoutTasks(FormulaEvaluationContext::sheetsKeyedByID({ projects }), {});
    EXPECT_EQ(FormulaEvaluator::evaluateFormulas(projects, { at("C2") }, withoutTasks).value(at("C2")), "#ROLLUP");

    // A link into the formula's own table recomputes that table's formulas in this pass.
    link(tasks, 3, tasks, tasks.fieldIDs()[0]);
    put(tasks, "C2", "Ship, Test");
    put(tasks, "D1", "Sum");
    put(tasks, "D2", "=SUM({Parent}.{Hours})");
    const FormulaEvaluator::Results results
        = FormulaEvaluator::evaluateFormulas(tasks, { at("B5"), at("D2") }, FormulaEvaluationContext::empty());
    EXPECT_EQ(results.value(at("D2")), "10.5");
}

} // namespace
} // namespace zavovoz
