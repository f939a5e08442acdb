#pragma once
// The background writer of automation run history. It keeps the library file of the store's
// repository and a repository of its own on it, opened by its first recording (one that fails
// to open is tried again by the next), and writes into the project's database on the file's
// own write connection (where the saves write), so a recording never holds the main thread's
// connections. A file removed or replaced while that connection is open takes no rows until a
// save has written the project anew.
// Created by the store, owned by it; write() is called on the main thread, the writing runs
// on the writer's one thread, one run after another. Writes of one project that are waiting
// when the thread comes to them are recorded in one transaction, as if one after another.

#include "Store/Services/AutomationRunHistorySnapshot.h"

#include <QFuture>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <memory>

namespace zavovoz {

class ProjectRepository;

class AutomationRunHistoryWriter {
public:
    explicit AutomationRunHistoryWriter(QString storePath);
    // Waits for a recording in progress; held writes are recorded at once.
    ~AutomationRunHistoryWriter();
    AutomationRunHistoryWriter(const AutomationRunHistoryWriter&) = delete;
    AutomationRunHistoryWriter& operator=(const AutomationRunHistoryWriter&) = delete;

    const QString& storePath() const { return m_storePath; }
    // Whether a write handed over has not ended yet (a held one included); any thread.
    bool isWriting() const { return m_pendingWrites.load() > 0; }

    // Records the run's results in the project's run history, one row per result with the cell
    // each step aimed at and its values before and after, in one immediate transaction, and
    // then cuts the history back to its newest 1000 rows once it holds more than 1200. A run
    // without results records nothing. The future holds the recording's failure, if any; a
    // failed cut after a recorded run is only logged, as the run is stored.
    QFuture<void> write(const AutomationRunHistorySnapshot& snapshot);
    // Several runs of one project (the events of one automation pass) in one transaction.
    QFuture<void> write(const QList<AutomationRunHistorySnapshot>& snapshots);

    // While a hold lives, writes wait for the ones that follow (for at most `longestHold` from
    // the first waiting one), so that rows a later write's cut deletes are never written: for
    // the chunks of one pass. Let go when the last write is handed over; any thread.
    static constexpr std::chrono::milliseconds longestHold { 5000 };
    std::shared_ptr<void> holdWrites();

    // The recording on the caller's thread, as write() runs it.
    static void record(const QString& storePath, const AutomationRunHistorySnapshot& snapshot);
    // All snapshots must name one project.
    static void record(const QString& storePath, const QList<AutomationRunHistorySnapshot>& snapshots);
    // The same on a repository the caller holds.
    static void record(const ProjectRepository& repository, const QList<AutomationRunHistorySnapshot>& snapshots);
    // Several writes of one project (each all of one project), as if one after another.
    static void record(const ProjectRepository& repository, const QList<QList<AutomationRunHistorySnapshot>>& writes);
    // The run's length: finish minus start in milliseconds, never below 0.
    static qint64 durationMilliseconds(const QDateTime& startedAt, const QDateTime& finishedAt);

private:
    struct Queue;
    // Records what is waiting, on the writer's thread.
    void drain();

    QString m_storePath;
    // Only drain() touches it, one task at a time.
    std::unique_ptr<ProjectRepository> m_repository;
    std::atomic<int> m_pendingWrites { 0 };
    std::shared_ptr<Queue> m_queue;
    QThreadPool m_executor;
};

} // namespace zavovoz
