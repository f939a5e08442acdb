// The records of a 100,000-record table that satisfy a scheduled automation's conditions,
// found in the project file on a connection opened once: one text condition, one number
// condition, and both together. The count of matching records is reported beside the time.

#include "BenchSupport/BenchProjects.h"
#include "Persistence/Repository/RecordConditionQuery.h"

#include <benchmark/benchmark.h>

using namespace zavovoz;

namespace {

constexpr qint64 recordCount = 100'000;

AutomationConditionRule condition(int field, ViewFilterOperation operation, const QString& value)
{
    const Workbook& workbook = BenchProjects::stored(recordCount).workbook();
    return AutomationConditionRule { QUuid::createUuid(), workbook.sheets().at(0).fieldIDs().at(field - 1), operation,
        value };
}

QList<AutomationConditionRule> conditions(int which)
{
    switch (which) {
    case 0:
        return { condition(2, ViewFilterOperation::contains, QStringLiteral("item 99")) };
    case 1:
        return { condition(7, ViewFilterOperation::greaterThan, QStringLiteral("900000")) };
    default:
        return { condition(2, ViewFilterOperation::contains, QStringLiteral("item 9")),
            condition(7, ViewFilterOperation::greaterThan, QStringLiteral("500000")) };
    }
}

void BM_RecordConditionQuery(benchmark::State& state)
{
    const StoredBenchProject& stored = BenchProjects::stored(recordCount);
    ProjectDatabase database = BenchProjects::repository().openProjectDatabase(stored.path);
    const QList<AutomationConditionRule> rules = conditions(int(state.range(0)));
    qsizetype matched = 0;
    for (auto _ : state) {
        const QList<QUuid> ids
            = RecordConditionQuery::queryRecordIDsMatchingConditions(stored.tableID(), rules, database.connection());
        matched = ids.size();
        benchmark::DoNotOptimize(matched);
    }
    state.counters["records"] = double(recordCount);
    state.counters["matched"] = double(matched);
}

} // namespace

BENCHMARK(BM_RecordConditionQuery)->ArgName("conditions")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
