/*
 * Keeps board builds to one at a time and calls off an unwanted one through a shared flag.
 */
#include "Store/Views/BoardStateBuilds.h"

#include "Store/Views/StoreVisibleGrid.h"

namespace zavovoz {

BoardStateBuilds::BoardStateBuilds() { m_pool.setMaxThreadCount(1); }

BoardStateBuilds::~BoardStateBuilds()
{
    // The flag goes up before the wait, so a running build can notice it and end early.
    cancel();
    m_pool.clear();
    m_pool.waitForDone();
}

bool BoardStateBuilds::buildsInBackground(const SpreadsheetSheet& table)
{
    return table.recordsLoaded() && qint64(table.recordIDs().size()) >= StoreVisibleGrid::backgroundOrderRecords;
}

bool BoardStateBuilds::sameBoard(const RecordViewSnapshotRevision& left, const RecordViewSnapshotRevision& right)
{
    // Levelling the three counters in a copy leaves == to compare the rest of the key.
    RecordViewSnapshotRevision counted = right;
    counted.dataRevision = left.dataRevision;
    counted.viewConfigRevision = left.viewConfigRevision;
    counted.navigationRevision = left.navigationRevision;
    return counted == left;
}

void BoardStateBuilds::cancel()
{
    if (m_cancelled)
        m_cancelled->store(true);
    // The build and its watcher hold their own references to the flag.
    m_cancelled.reset();
    m_building.reset();
}

} // namespace zavovoz
