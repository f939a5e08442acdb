#include "Persistence/Connections/ProjectConnectionActor.h"

#include "Persistence/Connections/ProjectFileGoneError.h"

#include <QFile>
#include <sqlite3.h>
#include <sys/stat.h>

namespace zavovoz {

namespace {

// SQLite's own automatic checkpoint threshold, in WAL frames.
constexpr int checkpointPages = 1000;
// While the checkpoint is held: past this the WAL is copied into the file all the same, so that
// a long run of writes neither grows it without bound nor slows every read that walks it.
constexpr int heldCheckpointPages = 8 * checkpointPages;

} // namespace

ProjectConnectionActor::ProjectConnectionActor(QString path, SqliteConnection writeConnection)
    : m_path(std::move(path))
    , m_writeConnection(std::move(writeConnection))
    , m_writeGate(ProjectWriteGateRegistry::gate(m_path))
    , m_identity(identityOf(m_path))
{
    // One thread that never expires keeps the work serial and the connection on one thread.
    m_executor.setMaxThreadCount(1);
    m_executor.setExpiryTimeout(-1);
    m_readExecutor.setMaxThreadCount(1);
    m_readExecutor.setExpiryTimeout(-1);
    m_writeConnection.queryFirst(QStringLiteral("PRAGMA busy_timeout"), {},
        [this](const SqliteRow& row) { m_busyTimeoutMilliseconds = int(row.integer(0)); });
    // The hook takes the place of the automatic checkpoint, which would run inside the commit
    // of whichever save crossed the threshold and make that save wait for it.
    sqlite3_wal_hook(m_writeConnection.handle(), &ProjectConnectionActor::noteWalPages, this);
}

ProjectConnectionActor::~ProjectConnectionActor()
{
    m_readExecutor.waitForDone();
    m_readConnection.reset();
    m_executor.waitForDone();
}

SqliteConnection& ProjectConnectionActor::readConnection()
{
    if (!m_readConnection) {
        SqliteConnection opened = SqliteConnection::openExisting(m_path);
        opened.executeScript(QStringLiteral("PRAGMA busy_timeout = %1;").arg(m_busyTimeoutMilliseconds));
        m_readConnection.emplace(std::move(opened));
    }
    return *m_readConnection;
}

std::optional<ProjectConnectionActor::FileIdentity> ProjectConnectionActor::identityOf(const QString& path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity { quint64(status.st_dev), quint64(status.st_ino) };
}

bool ProjectConnectionActor::holdsFileAtPath() const
{
    const std::optional<FileIdentity> now = identityOf(m_path);
    return m_identity && now == m_identity;
}

void ProjectConnectionActor::retire()
{
    if (m_retired)
        return;
    m_retired = true;
    // With a persistent WAL the last close neither deletes the WAL nor the shared-memory file
    // by name; what it still writes goes to the files it holds open.
    int persist = 1;
    sqlite3_file_control(m_writeConnection.handle(), "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
}

void ProjectConnectionActor::ensureFileIsOpenedOne()
{
    if (!m_retired && holdsFileAtPath())
        return;
    retire();
    throw ProjectFileGoneError();
}

int ProjectConnectionActor::noteWalPages(void* actor, sqlite3*, const char*, int pages)
{
    static_cast<ProjectConnectionActor*>(actor)->m_walPages = pages;
    return SQLITE_OK;
}

std::shared_ptr<void> ProjectConnectionActor::holdCheckpoints(const std::shared_ptr<ProjectConnectionActor>& actor)
{
    if (!actor)
        return {};
    actor->m_checkpointHolds.fetch_add(1);
    const std::weak_ptr<ProjectConnectionActor> weak = actor;
    // Not empty, so that a holder can test it; the actor is reached through the weak pointer.
    return std::shared_ptr<void>(actor.get(), [weak](void*) {
        const std::shared_ptr<ProjectConnectionActor> held = weak.lock();
        if (held && held->m_checkpointHolds.fetch_sub(1) == 1)
            held->m_executor.start([actor = held.get()] { actor->checkpointIfGrown(); });
    });
}

void ProjectConnectionActor::checkpointIfGrown()
{
    if (m_walPages < (m_checkpointHolds.load() > 0 ? heldCheckpointPages : checkpointPages))
        return;
    m_walPages = 0;
    // Passive: it copies what no reader still needs and never waits for other connections; a
    // busy or failed checkpoint is simply tried again after a later commit.
    sqlite3_wal_checkpoint_v2(m_writeConnection.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

} // namespace zavovoz
