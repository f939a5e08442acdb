// The time from picking a built-in template to its project existing in the library: building
// it in memory, creating the project and writing its record links, for every template (the
// Project Tracker, the Sales CRM and every seeded case). Target: under 200 ms each.
// Also, apart, the in-memory build alone. A template not yet part of the build is reported
// as skipped.
//
// Running it: build/bench/Templates/TemplateCreationBench

#include "Model/SeededProjectTemplate.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Templates/BuiltInProjectTemplates.h"
#include "Templates/ProjectTrackerTemplate.h"
#include "Templates/SalesCRMTemplate.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <string>

using namespace zavovoz;

namespace {

struct BenchTemplate {
    std::string name;
    std::function<TemplateModel()> build;
    std::function<QUuid(const BuiltInProjectTemplates&, const ProjectRepository&)> create;
};

QList<BenchTemplate> benchTemplates()
{
    QList<BenchTemplate> templates {
        { "project-tracker", &ProjectTrackerTemplate::makeTemplateModel,
            [](const BuiltInProjectTemplates& t, const ProjectRepository& r) {
                return t.createProjectTrackerProject(r);
            } },
        { "sales-crm", &SalesCRMTemplate::makeTemplateModel,
            [](const BuiltInProjectTemplates& t, const ProjectRepository& r) { return t.createSalesCRMProject(r); } },
    };
    for (SeededProjectTemplate seeded : allSeededProjectTemplates()) {
        templates.append({ rawValue(seeded).toStdString(),
            [seeded] { return BuiltInProjectTemplates::makeSeededTemplateModel(seeded); },
            [seeded](
                const BuiltInProjectTemplates& t, const ProjectRepository& r) { return t.createProject(seeded, r); } });
    }
    return templates;
}

void createTemplate(benchmark::State& state, const BenchTemplate& bench)
{
    const ProjectRepository repository(ProjectRepository::Location::temporaryFolder);
    const BuiltInProjectTemplates templates;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(bench.create(templates, repository));
        } catch (const std::exception& failure) {
            state.SkipWithError(failure.what());
            break;
        }
    }
}

void buildTemplate(benchmark::State& state, const BenchTemplate& bench)
{
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(bench.build());
        } catch (const std::exception& failure) {
            state.SkipWithError(failure.what());
            break;
        }
    }
}

const bool registered = [] {
    for (const BenchTemplate& bench : benchTemplates()) {
        benchmark::RegisterBenchmark(("BM_CreateTemplate/" + bench.name).c_str(), createTemplate, bench)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_BuildTemplate/" + bench.name).c_str(), buildTemplate, bench)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
