#pragma once
// The actor of one project file: its long-lived write connection and write gate, and an
// executor of its own (one thread) that runs the work given to it one piece at a time, in
// order. The connection is reached only through the Context handed to work on that thread.
// Created by ProjectConnectionRegistry and kept for the life of the process.
// A cancelled future holds no result: check isCanceled() before result().
// The connection's WAL is checkpointed on the actor between pieces of work, once it has grown
// past SQLite's usual threshold, never inside a commit that a caller waits for. While a
// checkpoint hold lives (writes known to follow soon rewrite the same pages) the checkpoint waits
// for the last hold to go, unless the WAL grows past several times the threshold.
// The actor knows the identity (device and inode) of the file it opened: a writer asks before
// it writes whether the file at the path is still that one.
// Long reads that must not hold up the work above (a view's whole record order) run on a
// second thread of the actor's, one at a time, on a reading connection of their own that the
// actor opens on first use and closes before its write connection.

#include "Persistence/Connections/ProjectWriteGateRegistry.h"
#include "Persistence/Connections/WriteGateLock.h"
#include "Persistence/Sqlite/SqliteConnection.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace zavovoz {

class ProjectConnectionActor {
public:
    // What a piece of work sees while it runs on the actor's thread.
    class Context {
    public:
        SqliteConnection& writeConnection() { return m_actor.m_writeConnection; }
        ProjectWriteGate& writeGate() { return m_actor.m_writeGate; }
        const QString& path() const { return m_actor.m_path; }
        bool isCancelled() const { return m_isCancelled(); }
        // Takes the write gate, polling in 0.01 s slices; throws CancellationError when the
        // work is cancelled while it waits.
        WriteGateLock lockWriteGate() { return WriteGateLock(m_actor.m_writeGate, m_isCancelled); }
        // Throws ProjectFileGoneError when the file at the path is not the one the connection
        // opened (removed, or another file put there); the connection is retired first.
        void ensureFileIsOpenedOne() { m_actor.ensureFileIsOpenedOne(); }

    private:
        friend class ProjectConnectionActor;
        Context(ProjectConnectionActor& actor, std::function<bool()> isCancelled)
            : m_actor(actor)
            , m_isCancelled(std::move(isCancelled))
        {
        }
        ProjectConnectionActor& m_actor;
        std::function<bool()> m_isCancelled;
    };

    // What a long read sees while it runs on the actor's reading thread.
    class ReadContext {
    public:
        // Opened on first use; throws DatabaseError when the file cannot be opened.
        SqliteConnection& readConnection() { return m_actor.readConnection(); }
        const QString& path() const { return m_actor.m_path; }
        bool isCancelled() const { return m_isCancelled(); }

    private:
        friend class ProjectConnectionActor;
        ReadContext(ProjectConnectionActor& actor, std::function<bool()> isCancelled)
            : m_actor(actor)
            , m_isCancelled(std::move(isCancelled))
        {
        }
        ProjectConnectionActor& m_actor;
        std::function<bool()> m_isCancelled;
    };

    // Takes a connection whose pragmas are set and whose schema is current.
    ProjectConnectionActor(QString path, SqliteConnection writeConnection);
    // Waits for the queued work, then closes the connection.
    ~ProjectConnectionActor();
    ProjectConnectionActor(const ProjectConnectionActor&) = delete;
    ProjectConnectionActor& operator=(const ProjectConnectionActor&) = delete;

    const QString& path() const { return m_path; }
    ProjectWriteGate& writeGate() const { return m_writeGate; }
    // The file at the path is the one the connection opened. Any thread.
    bool holdsFileAtPath() const;
    // From now on closing the connection leaves the files at the path alone (SQLite would
    // otherwise remove the side files by name, which may by then belong to another file).
    // On the actor's thread.
    void retire();

    // Puts the checkpoint off until the returned hold and every other one are let go (any
    // thread); then it runs on the actor if the WAL has grown meanwhile. An actor gone by then
    // is not kept for it.
    static std::shared_ptr<void> holdCheckpoints(const std::shared_ptr<ProjectConnectionActor>& actor);

    // Queues `work(Context&)`; its value or exception arrives through the future. Work that
    // is cancelled before it starts does not run.
    template <class Work> auto submit(Work work) -> QFuture<std::invoke_result_t<Work&, Context&>>
    {
        using Result = std::invoke_result_t<Work&, Context&>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        m_executor.start([this, promise, work = std::move(work)]() mutable {
            if (!promise->isCanceled()) {
                Context context(*this, [promise] { return promise->isCanceled(); });
                const RunningScope running(this);
                deliver(*promise, work, context);
            }
            promise->finish();
            checkpointIfGrown();
        });
        return future;
    }

    // Queues `work(ReadContext&)` on the reading thread, as submit() does on the actor's.
    template <class Work> auto submitRead(Work work) -> QFuture<std::invoke_result_t<Work&, ReadContext&>>
    {
        using Result = std::invoke_result_t<Work&, ReadContext&>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        m_readExecutor.start([this, promise, work = std::move(work)]() mutable {
            if (!promise->isCanceled()) {
                ReadContext context(*this, [promise] { return promise->isCanceled(); });
                deliver(*promise, work, context);
            }
            promise->finish();
        });
        return future;
    }

    // Runs `work(Context&)` on the actor and waits for its value or exception. Called from the
    // actor's own work it runs at once, since it would otherwise wait behind itself.
    template <class Work> auto run(Work work) -> std::invoke_result_t<Work&, Context&>
    {
        if (t_running == this) {
            Context context(*this, [] { return false; });
            return work(context);
        }
        auto future = submit(std::move(work));
        if constexpr (std::is_void_v<std::invoke_result_t<Work&, Context&>>)
            future.waitForFinished();
        else
            return future.result();
    }

private:
    // Runs the work and hands its value, or the exception it threw, to the promise.
    template <class Result, class Work, class WorkContext>
    static void deliver(QPromise<Result>& promise, Work& work, WorkContext& context)
    {
        try {
            if constexpr (std::is_void_v<Result>)
                work(context);
            else
                promise.addResult(work(context));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    }

    struct FileIdentity {
        quint64 device = 0;
        quint64 inode = 0;
        friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    };
    static std::optional<FileIdentity> identityOf(const QString& path);
    void ensureFileIsOpenedOne();
    static int noteWalPages(void* actor, sqlite3* database, const char* schema, int pages);
    // The reading thread's connection, opened on first use with the write connection's busy
    // timeout.
    SqliteConnection& readConnection();
    void checkpointIfGrown();

    // Marks the actor whose work the current thread runs, for run() to recognise.
    class RunningScope {
    public:
        explicit RunningScope(ProjectConnectionActor* actor)
            : m_previous(t_running)
        {
            t_running = actor;
        }
        ~RunningScope() { t_running = m_previous; }
        RunningScope(const RunningScope&) = delete;
        RunningScope& operator=(const RunningScope&) = delete;

    private:
        ProjectConnectionActor* m_previous;
    };
    static inline thread_local ProjectConnectionActor* t_running = nullptr;

    QString m_path;
    SqliteConnection m_writeConnection;
    ProjectWriteGate& m_writeGate;
    std::optional<FileIdentity> m_identity; // of the file as the connection opened it
    bool m_retired = false; // the actor's thread only
    int m_walPages = 0; // frames in the WAL after the last commit; the actor's thread only
    std::atomic<int> m_checkpointHolds = 0;
    QThreadPool m_executor;
    int m_busyTimeoutMilliseconds = 0;
    // The reading thread only; closed before the write connection, so that it is never the
    // last connection of the file, which would remove the side files by name.
    std::optional<SqliteConnection> m_readConnection;
    QThreadPool m_readExecutor;
};

} // namespace zavovoz
