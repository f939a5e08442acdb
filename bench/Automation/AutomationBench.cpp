// The schedule calculator and the template renderer.
//
// Running it: build/bench/Automation/AutomationBench
// ScheduleNextRun/<days behind> should stay flat: the next due time costs the same whether
// the start lies a day or fifty years behind the moment. TemplateRender renders a request
// body with field, date, payload and step output tokens (a JSON path into each output).
#include "Automation/AutomationScheduleCalculator.h"
#include "Automation/AutomationTemplateRenderer.h"
#include "Model/SpreadsheetSheet.h"
#include "Support/UuidText.h"

#include <benchmark/benchmark.h>

using namespace zavovoz;

namespace {

void ScheduleNextRun(benchmark::State& state)
{
    const QDateTime after = QDateTime(QDate(2026, 3, 29), QTime(6, 30), Qt::UTC);
    const QDateTime start = after.addDays(-state.range(0));
    const QString zone = QStringLiteral("Europe/Oslo");
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            AutomationScheduleCalculator::nextRunDate(start, AutomationScheduleFrequency::daily, 3, zone, after));
    }
}
BENCHMARK(ScheduleNextRun)->Arg(1)->Arg(365)->Arg(365 * 50);

void TemplateRender(benchmark::State& state)
{
    SpreadsheetSheet table;
    table.mutableCells().insert(CellAddress(1, 1), Cell(QStringLiteral("Ada Lovelace")));
    table.mutableCells().insert(CellAddress(1, 2), Cell(QStringLiteral("=1+1"), QStringLiteral("2")));
    const QUuid stepID = UuidText::createOrdered();
    AutomationRunContext context;
    context.setOutput(
        QStringLiteral("Status: 200\n\nBody:\n{\"items\":[{\"id\":7,\"name\":\"x\"}],\"total\":1}"), stepID);
    context.setTriggerOutput(
        QStringLiteral("{\"data\":{\"id\":5,\"tags\":[\"a\",\"b\"]}}"), AutomationTriggerOutputSource::webhookPayload);
    using S = AutomationJSONPathSegment;
    const AutomationJSONPath first(
        QList<S> { S::key(QStringLiteral("items")), S::firstItem(), S::key(QStringLiteral("id")) });
    const AutomationJSONPath data(QList<S> { S::key(QStringLiteral("data")) });
    const QString text = QStringLiteral("{\"name\":\"") + AutomationTemplateRenderer::fieldToken(table.fieldIDs()[0])
        + QStringLiteral("\",\"count\":") + AutomationTemplateRenderer::fieldToken(table.fieldIDs()[1])
        + QStringLiteral(",\"due\":\"{{today+7}}\",\"payload\":")
        + AutomationTemplateRenderer::webhookPayloadToken(data) + QStringLiteral(",\"item\":")
        + AutomationTemplateRenderer::stepOutputToken(stepID, first) + QStringLiteral("}");
    const AutomationTemplateRenderer renderer;
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.render(text, table, 1, context));
}
BENCHMARK(TemplateRender);

} // namespace
