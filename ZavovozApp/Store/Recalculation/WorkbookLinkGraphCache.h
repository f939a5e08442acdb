#pragma once
// The record-link graph of the last workbook asked for, kept while that workbook's link lists,
// record orders and field options are still the very same shared values, so that typing into
// a large project does not rebuild the links for every rollup it reaches.
// Shared by a store and its background jobs; any thread (one lock, held while building).

#include "Links/LinkedRecordTargetGraph.h"
#include "Model/Workbook.h"

#include <QList>
#include <QMap>
#include <QUuid>
#include <mutex>
#include <optional>

namespace zavovoz {

class WorkbookLinkGraphCache {
public:
    LinkedRecordTargetGraph graph(const Workbook& workbook);

private:
    bool matches(const Workbook& workbook) const;

    // The parts the graph was built from, held shared (not the cells), which keeps them comparable.
    struct Source {
        QList<WorkbookRecordLink> recordLinks;
        QList<QUuid> tableIDs;
        QList<QList<QUuid>> recordIDs;
        QList<QMap<qint64, FieldOptions>> fieldOptions;
    };

    std::mutex m_lock;
    std::optional<Source> m_source;
    LinkedRecordTargetGraph m_graph;
};

} // namespace zavovoz
