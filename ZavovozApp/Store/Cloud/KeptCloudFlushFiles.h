#pragma once
// The background saves of cloud projects kept on this computer, one file per project in a
// folder of the application data ("Cloud/PendingFlushes"), from before a save is sent until the
// service has taken it, across runs. Writes and removals go through the cloud disk queue; a
// window claims the files it holds, and another window of the same run leaves them alone. The
// lock token is never written: a later run takes a lock of its own. Owned by a window's cloud
// saving; main thread.

#include "Store/Cloud/PendingCloudFlush.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>

namespace zavovoz {

class KeptCloudFlushFiles {
public:
    // `folder` empty: nothing is kept on disk.
    explicit KeptCloudFlushFiles(QString folder);
    ~KeptCloudFlushFiles();
    KeptCloudFlushFiles(const KeptCloudFlushFiles&) = delete;
    KeptCloudFlushFiles& operator=(const KeptCloudFlushFiles&) = delete;

    // Claims the project's file and writes the flush to it; the future ends once it is written
    // (at once without a folder). A write that fails leaves the flush in memory only.
    QFuture<void> write(const PendingCloudFlush& flush);
    // Removes the project's file and lets go of it.
    void remove(const QUuid& projectID);
    // The flushes an earlier run left that no window of this run holds, now claimed by this
    // one; `skip` names projects this window already holds. A file that is not a flush is left
    // as it is: it may hold the only copy of edits. Their marks are gone, so each asks for a
    // whole snapshot. Reads the folder on the calling thread.
    QList<PendingCloudFlush> claimLeftByEarlierRuns(const std::function<bool(const QUuid&)>& skip);

private:
    QString pathOf(const QUuid& projectID) const;
    void claim(const QString& path);

    QString m_folder;
    QSet<QString> m_claimed;
};

} // namespace zavovoz
