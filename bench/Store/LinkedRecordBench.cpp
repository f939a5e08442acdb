// Record names against a target table of 100,000 clients, in a library project whose Orders
// table links to it:
//  - nameIndexBuild: the record name index of the Clients table built from its cells;
//  - typedCommit: three client names typed into one link cell of Orders, once the index
//    exists (two texts take turns, so every commit changes the links);
//  - pickerCandidates: the picker's rows for that cell, narrowed to a search text as the
//    picker narrows them (folded names containing the folded text).
// The iteration time is the main thread's time for the call.

#include "Links/RecordNameIndex.h"
#include "Model/FieldOptions.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Links/StoreLinkPicker.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Support/TextServices.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace zavovoz;

namespace {

constexpr qint64 clients = 100000;
constexpr qint64 linkColumn = 2;

SpreadsheetSheet clientsTable()
{
    SpreadsheetSheet::CellMap cells;
    cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
    cells.insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("City")));
    for (qint64 row = 2; row <= clients + 1; ++row) {
        cells.insert(CellAddress(row, 1), Cell::fromRawValue(QStringLiteral("Client %1").arg(row - 1)));
        cells.insert(
            CellAddress(row, 2), Cell::fromRawValue(row % 2 ? QStringLiteral("Köln") : QStringLiteral("Lyon")));
    }
    return SpreadsheetSheet(UuidText::createOrdered(), QStringLiteral("Clients"), cells, clients + 1, 2, {}, {}, {}, {},
        {}, true, {}, std::nullopt);
}

Workbook linkedWorkbook()
{
    const SpreadsheetSheet clientTable = clientsTable();
    SpreadsheetSheet::CellMap cells;
    cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Order")));
    cells.insert(CellAddress(1, linkColumn), Cell::fromRawValue(QStringLiteral("Clients")));
    for (qint64 row = 2; row <= 11; ++row)
        cells.insert(CellAddress(row, 1), Cell::fromRawValue(QStringLiteral("Order %1").arg(row - 1)));
    QMap<qint64, SheetColumnType> types { { linkColumn, SheetColumnType::linkedRecord } };
    FieldOptions link;
    link.linkedRecord = LinkedRecordFieldOptions(clientTable.id(), std::nullopt, true, clientTable.fieldID(1));
    SpreadsheetSheet orders(UuidText::createOrdered(), QStringLiteral("Orders"), cells, 32, 2, {}, types, {}, {},
        { { linkColumn, link } }, true, {}, std::nullopt);
    return Workbook(1, QStringLiteral("Bench"), { orders, clientTable }, 0, {}, {});
}

// One project, created once, opened in one store for all three benchmarks.
struct Project {
    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
    CloudIdentityModel identity;
    std::unique_ptr<SpreadsheetStore> store;

    Project()
    {
        const QUuid projectID = repository.createProject(linkedWorkbook());
        store = std::make_unique<SpreadsheetStore>(repository, false, identity);
        storeAreas(*store).autosaveScheduler().setDelays(
            std::chrono::seconds(600), std::chrono::seconds(600), std::chrono::seconds(600));
        storeContext(*store).setWorkbook(repository.loadWorkbook(projectID));
        storeContext(*store).setActiveProjectID(projectID);
        storeContext(*store).setHasActiveDocument(true);
    }
    SpreadsheetSheet clientTable() const { return store->workbook().sheets().at(1); }
};

Project& project()
{
    static Project shared;
    return shared;
}

void BM_NameIndexBuild(benchmark::State& state)
{
    const SpreadsheetSheet table = project().clientTable();
    for (auto _ : state) {
        const QHash<QString, QUuid> index = RecordNameIndex::recordIDsByFoldedName(&table, 1);
        benchmark::DoNotOptimize(index.size());
    }
}

void BM_TypedCommit(benchmark::State& state)
{
    SpreadsheetStore& store = *project().store;
    const QString texts[] = { QStringLiteral("client 17, Client 50000, CLIENT 99999"),
        QStringLiteral("Client 3, client 4, Client 70001") };
    // The first commit builds the index that the timed ones use.
    store.editing().setCellValue(texts[1], ViewCell(2, linkColumn));
    int turn = 0;
    for (auto _ : state) {
        store.editing().setCellValue(texts[turn], ViewCell(2, linkColumn));
        turn = 1 - turn;
    }
    if (store.statusText() != QStringLiteral("Updated linked records"))
        state.SkipWithError("the commit did not link the records");
}

void BM_PickerCandidates(benchmark::State& state)
{
    SpreadsheetStore& store = *project().store;
    const QString search = TextServices::folded(QStringLiteral("client 99"));
    qsizetype shown = 0;
    for (auto _ : state) {
        const QList<LinkedRecordCandidate> candidates
            = store.links().picker().linkedRecordCandidates(TableCell(TableRow(2), linkColumn));
        QList<LinkedRecordCandidate> narrowed;
        for (const LinkedRecordCandidate& candidate : candidates) {
            if (TextServices::folded(candidate.displayName).contains(search))
                narrowed.append(candidate);
        }
        shown = narrowed.size();
        benchmark::DoNotOptimize(shown);
    }
    if (shown != 1111) // 99, 990-999, 9900-9999, 99000-99999
        state.SkipWithError("the search did not narrow the candidates");
}

BENCHMARK(BM_NameIndexBuild)->Unit(benchmark::kMillisecond)->Name("nameIndexBuild");
BENCHMARK(BM_TypedCommit)->Unit(benchmark::kMillisecond)->Name("typedCommit");
BENCHMARK(BM_PickerCandidates)->Unit(benchmark::kMillisecond)->Name("pickerCandidates");

} // namespace
