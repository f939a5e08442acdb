#include "Store/Recalculation/RecordLinkLookup.h"

#include "Store/Recalculation/WorkbookLinkGraphCache.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <mutex>

namespace zavovoz {

LinkedRecordTargetGraph RecordLinkLookup::workbookLinkGraph(const Workbook& workbook)
{
    QHash<QUuid, QUuid> inverseFields;
    QHash<QUuid, qsizetype> recordOrder;
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        for (auto it = table.fieldOptions().cbegin(); it != table.fieldOptions().cend(); ++it) {
            const std::optional<QUuid> fieldID = table.fieldID(it.key());
            if (fieldID && it->linkedRecord && it->linkedRecord->inverseFieldID)
                inverseFields.insert(*fieldID, *it->linkedRecord->inverseFieldID);
        }
        for (qsizetype i = 0; i < table.recordIDs().size(); ++i)
            recordOrder.insert(table.recordIDs().at(i), i);
    }

    struct InverseEntry {
        QUuid sourceID;
        qsizetype position = 0;
        qsizetype sourceOrder = 0;
    };
    LinkedRecordTargetGraph graph;
    QHash<LinkedRecordTargetEndpoint, QList<InverseEntry>> inverse;
    for (const WorkbookRecordLink& link : workbook.recordLinks()) {
        graph.targetIDsByEndpoint[LinkedRecordTargetEndpoint { link.sourceRecordID, link.sourceFieldID }].append(
            link.targetRecordIDs);
        const auto inverseField = inverseFields.constFind(link.sourceFieldID);
        if (inverseField == inverseFields.cend())
            continue;
        for (qsizetype position = 0; position < link.targetRecordIDs.size(); ++position)
            inverse[LinkedRecordTargetEndpoint { link.targetRecordIDs.at(position), *inverseField }].append(
                InverseEntry { link.sourceRecordID, position, recordOrder.value(link.sourceRecordID) });
    }
    for (auto it = inverse.begin(); it != inverse.end(); ++it) {
        std::stable_sort(it->begin(), it->end(), [](const InverseEntry& a, const InverseEntry& b) {
            return a.position != b.position ? a.position < b.position : a.sourceOrder < b.sourceOrder;
        });
        QList<QUuid>& targets = graph.targetIDsByEndpoint[it.key()];
        for (const InverseEntry& entry : std::as_const(*it))
            targets.append(entry.sourceID);
    }
    return graph;
}

RecordLinkLookup::Links RecordLinkLookup::fromGraph(LinkedRecordTargetGraph graph)
{
    return [graph = std::move(graph)](const QUuid& recordID, const QUuid& fieldID) -> std::optional<QList<QUuid>> {
        return graph.targetIDs(recordID, fieldID);
    };
}

RecordLinkLookup::Links RecordLinkLookup::loadedOnFirstUse(Loader load)
{
    // Most recalculations reach no rollup, so the links are not read until one asks.
    struct Lazy {
        std::once_flag once;
        Loader load;
        std::optional<LinkedRecordTargetGraph> graph;
    };
    auto lazy = std::make_shared<Lazy>();
    lazy->load = std::move(load);
    return [lazy](const QUuid& recordID, const QUuid& fieldID) -> std::optional<QList<QUuid>> {
        std::call_once(lazy->once, [&] {
            lazy->graph = lazy->load();
            lazy->load = {};
        });
        if (!lazy->graph)
            return std::nullopt;
        return lazy->graph->targetIDs(recordID, fieldID);
    };
}

RecordLinkLookup::Links RecordLinkLookup::forProject(const Workbook& workbook, const std::optional<QUuid>& projectID,
    bool workbookLoading, DatabaseReader readDatabase, std::shared_ptr<WorkbookLinkGraphCache> cache)
{
    if (!projectID)
        return {};
    return loadedOnFirstUse([workbook, projectID = *projectID, workbookLoading, readDatabase = std::move(readDatabase),
                                cache = std::move(cache)]() -> std::optional<LinkedRecordTargetGraph> {
        // The open workbook is the newest state once it is whole, and reading it costs no query.
        if (!workbookLoading)
            return cache->graph(workbook);
        try {
            return readDatabase(projectID);
        } catch (const std::exception&) {
            return std::nullopt; // evaluated without links; a later recalculation brings them
        }
    });
}

} // namespace zavovoz
