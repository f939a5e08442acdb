// The table edit engine's writes, run one at a time on the project file's connection actor
// through its long-lived write connection, behind the file's write gate.

#include "Persistence/Repository/AsynchronousProjectWriter.h"

#include "Persistence/Repository/CellWriter.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Repository/RecordLinkStore.h"

#include "Persistence/Connections/ProjectConnectionActor.h"
#include "Persistence/Connections/WriteGateLock.h"
#include "Persistence/RecordLinks/LinkedRecordReplacement.h"
#include "Persistence/Repository/ProjectConnectionRegistry.h"
#include "Persistence/Sqlite/CancellationError.h"
#include "Support/TimeStamps.h"

#include <QPromise>

namespace zavovoz {

namespace {

enum class CancellationBeforeLookup { checked, notChecked };
enum class LibraryRefresh { afterWrite, none };

QFuture<void> finishedFuture(std::exception_ptr failure = nullptr)
{
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    promise.start();
    if (failure)
        promise.setException(failure);
    promise.finish();
    return future;
}

} // namespace

// The one procedure of the three writes. `write` runs on the actor with the write connection,
// the moment of the write and the combined cancellation test, while the gate is held;
// `onCommitted` hears of its commit before the library refresh, which may still fail.
template <class Write>
static QFuture<void> runOnProjectActor(const ProjectRepository& repository, const QUuid& projectID,
    CancellationBeforeLookup check, LibraryRefresh refresh, std::function<bool()> isTaskCancelled, Write write,
    std::function<void()> onCommitted = {})
{
    std::shared_ptr<ProjectConnectionActor> actor;
    ProjectLocation location;
    try {
        if (check == CancellationBeforeLookup::checked && isTaskCancelled && isTaskCancelled())
            throw CancellationError();
        location = repository.projectLocation(projectID);
        actor = ProjectConnectionRegistry::actor(location.dbPath, repository);
    } catch (...) {
        return finishedFuture(std::current_exception());
    }
    const QDateTime now = TimeStamps::now();
    return actor->submit([&repository, projectID, location, now, refresh, isTaskCancelled, write = std::move(write),
                             onCommitted = std::move(onCommitted)](ProjectConnectionActor::Context& context) {
        const std::function<bool()> isCancelled
            = [&context, isTaskCancelled] { return context.isCancelled() || (isTaskCancelled && isTaskCancelled()); };
        if (isCancelled())
            throw CancellationError();
        {
            WriteGateLock gate(context.writeGate(), isCancelled);
            // Cancelled just as the lock came: the lock is released on the way out.
            if (isCancelled())
                throw CancellationError();
            context.ensureFileIsOpenedOne();
            write(context.writeConnection(), now, isCancelled);
        }
        if (onCommitted)
            onCommitted();
        // A refresh never brings back a project deleted while the write ran.
        if (refresh == LibraryRefresh::afterWrite)
            repository.refreshProjectAfterSave(projectID, location.name, now);
    });
}

void ProjectRepository::writeOnProjectConnection(
    const QString& databaseFilePath, const std::function<void(SqliteConnection&)>& write) const
{
    const std::shared_ptr<ProjectConnectionActor> actor = ProjectConnectionRegistry::actor(databaseFilePath, *this);
    actor->run([&write](ProjectConnectionActor::Context& context) {
        WriteGateLock gate(context.writeGate());
        // Written into a file no longer at its path, a save would be lost with that file.
        context.ensureFileIsOpenedOne();
        write(context.writeConnection());
    });
}

QFuture<void> AsynchronousProjectWriter::applyCellValueWritesAsync(const QList<TableCellValueWrite>& writes,
    const QUuid& projectID, std::function<bool()> isTaskCancelled, std::function<void()> onCommitted) const
{
    if (writes.isEmpty())
        return finishedFuture();
    return runOnProjectActor(
        m_repository, projectID, CancellationBeforeLookup::checked, LibraryRefresh::afterWrite,
        std::move(isTaskCancelled),
        [this, writes, projectID](
            SqliteConnection& connection, const QDateTime& now, const std::function<bool()>& isCancelled) {
            m_repository.applyCellValueWrites(writes, projectID, connection, now, isCancelled);
        },
        std::move(onCommitted));
}

QFuture<void> AsynchronousProjectWriter::clearCellsAsync(
    const QList<TableCellKey>& keys, const QUuid& projectID, std::function<bool()> isTaskCancelled) const
{
    return clearCellsAndReplaceLinksAsync(keys, {}, projectID, std::move(isTaskCancelled));
}

QFuture<void> AsynchronousProjectWriter::clearCellsAndReplaceLinksAsync(const QList<TableCellKey>& keys,
    const QList<LinkedRecordReplacement>& replacements, const QUuid& projectID,
    std::function<bool()> isTaskCancelled) const
{
    if (keys.isEmpty() && replacements.isEmpty())
        return finishedFuture();
    return runOnProjectActor(m_repository, projectID, CancellationBeforeLookup::checked, LibraryRefresh::afterWrite,
        std::move(isTaskCancelled),
        [this, keys, replacements, projectID](
            SqliteConnection& connection, const QDateTime& now, const std::function<bool()>& isCancelled) {
            // One transaction: a cancelled or failed clear leaves every cell and link where it was.
            ProjectRepository::withImmediateTransaction(
                connection,
                [&](SqliteConnection& transaction) {
                    CellWriter::clearCells(keys, transaction, now, isCancelled, m_repository.busyRetryPolicy());
                    if (replacements.isEmpty())
                        return;
                    RecordLinkStore::replaceLinkedRecordsWithin(replacements, transaction, now);
                    m_repository.recordLinks().touchProjectUpdatedAt(projectID, transaction, now);
                },
                m_repository.busyRetryPolicy());
        });
}

QFuture<void> AsynchronousProjectWriter::replaceLinkedRecordsAsync(
    const QList<LinkedRecordReplacement>& replacements, const QUuid& projectID) const
{
    if (replacements.isEmpty())
        return finishedFuture();
    return runOnProjectActor(m_repository, projectID, CancellationBeforeLookup::notChecked, LibraryRefresh::none, {},
        [this, replacements, projectID](
            SqliteConnection& connection, const QDateTime& now, const std::function<bool()>&) {
            // The busy deadline starts here, on the actor, before the first attempt.
            m_repository.recordLinks().replaceLinkedRecordsInTransaction(replacements, projectID, connection, now);
        });
}

} // namespace zavovoz
