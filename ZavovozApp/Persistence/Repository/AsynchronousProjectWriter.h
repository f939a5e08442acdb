#pragma once
// The table edit engine's writes, run one at a time on the project file's connection actor
// through its long-lived write connection, behind the file's write gate.
// Each future finishes after the write (and the library refresh) or holds its failure;
// cancelling the future, or `isTaskCancelled` answering true, ends a write that has not
// committed with CancellationError. The repository owns this and must outlive the futures.
// `onCommitted` is called on the file's thread once the cells are committed, before the
// library refresh, whose failure the future still holds.

#include "Persistence/Repository/TableCellKey.h"
#include "Persistence/Repository/TableCellValueWrite.h"

#include <QFuture>
#include <QList>
#include <QUuid>
#include <functional>

namespace zavovoz {

class ProjectRepository;
struct LinkedRecordReplacement;

class AsynchronousProjectWriter {
public:
    explicit AsynchronousProjectWriter(const ProjectRepository& repository)
        : m_repository(repository)
    {
    }

    QFuture<void> applyCellValueWritesAsync(const QList<TableCellValueWrite>& writes, const QUuid& projectID,
        std::function<bool()> isTaskCancelled = {}, std::function<void()> onCommitted = {}) const;
    // Deletes the cells and stamps their records in one immediate transaction.
    QFuture<void> clearCellsAsync(
        const QList<TableCellKey>& keys, const QUuid& projectID, std::function<bool()> isTaskCancelled = {}) const;
    // The cells cleared and the link lists replaced in one immediate transaction: a failed or
    // cancelled write leaves both as they were.
    QFuture<void> clearCellsAndReplaceLinksAsync(const QList<TableCellKey>& keys,
        const QList<LinkedRecordReplacement>& replacements, const QUuid& projectID,
        std::function<bool()> isTaskCancelled = {}) const;
    QFuture<void> replaceLinkedRecordsAsync(
        const QList<LinkedRecordReplacement>& replacements, const QUuid& projectID) const;

private:
    const ProjectRepository& m_repository;
};

} // namespace zavovoz
