#pragma once
// The background writer of automation run history. It keeps the library file of the store's
// repository and, for each run it records, opens a repository of its own on it and writes into
// the project's database, so a recording never holds the main thread's connections.
// Created by the store, owned by it; write() is called on the main thread, the writing runs
// on the writer's one thread, one run after another.

#include "Store/Services/AutomationRunHistorySnapshot.h"

#include <QFuture>
#include <QString>
#include <QThreadPool>

#include <atomic>

namespace zavovoz {

class ProjectRepository;

class AutomationRunHistoryWriter {
public:
    explicit AutomationRunHistoryWriter(QString storePath);
    // Waits for a recording in progress.
    ~AutomationRunHistoryWriter();
    AutomationRunHistoryWriter(const AutomationRunHistoryWriter&) = delete;
    AutomationRunHistoryWriter& operator=(const AutomationRunHistoryWriter&) = delete;

    const QString& storePath() const { return m_storePath; }
    // Whether a write handed over has not ended yet; any thread.
    bool isWriting() const { return m_pendingWrites.load() > 0; }

    // Records the run's results in the project's run history, one row per result with the cell
    // each step aimed at and its values before and after, in one immediate transaction, and
    // then cuts the history back to its newest 1000 rows once it holds more than 1200. A run
    // without results records nothing. The future holds the recording's failure, if any; a
    // failed cut after a recorded run is only logged, as the run is stored.
    QFuture<void> write(const AutomationRunHistorySnapshot& snapshot);
    // Several runs of one project (the events of one automation pass) in one transaction.
    QFuture<void> write(const QList<AutomationRunHistorySnapshot>& snapshots);

    // The recording on the caller's thread, as write() runs it.
    static void record(const QString& storePath, const AutomationRunHistorySnapshot& snapshot);
    // All snapshots must name one project.
    static void record(const QString& storePath, const QList<AutomationRunHistorySnapshot>& snapshots);
    // The same on a repository the caller holds.
    static void record(const ProjectRepository& repository, const QList<AutomationRunHistorySnapshot>& snapshots);
    // The run's length: finish minus start in milliseconds, never below 0.
    static qint64 durationMilliseconds(const QDateTime& startedAt, const QDateTime& finishedAt);

private:
    QString m_storePath;
    std::atomic<int> m_pendingWrites { 0 };
    QThreadPool m_executor;
};

} // namespace zavovoz
