// Writing a project anew whose file was removed or replaced while it was open: the open
// workbook is the only whole copy left, so it becomes a new file at the old path.

#include "Persistence/Repository/ProjectFileRebuild.h"

#include "Persistence/Connections/ProjectWriteGateRegistry.h"
#include "Persistence/Connections/WriteGateLock.h"
#include "Persistence/Repository/ProjectConnectionRegistry.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/DatabaseError.h"
#include "Support/Logging.h"
#include "Support/UuidText.h"

#include <QFile>
#include <QStringList>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zavovoz {

namespace {

const QStringList sideFileSuffixes = { QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal") };

void removeWithSideFiles(const QString& path)
{
    QFile::remove(path);
    for (const QString& suffix : sideFileSuffixes)
        QFile::remove(path + suffix);
}

} // namespace

void ProjectFileRebuild::rebuild(const ProjectRepository& repository, const QString& databasePath,
    const std::function<void(SqliteConnection&)>& writeWhole)
{
    const QString path = ProjectWriteGateRegistry::standardizedPath(databasePath);
    Logging::warning("ProjectRepository", QStringLiteral("Project file gone while open, writing it anew"));
    ProjectRepository::createParentFolder(path);
    // Built beside its place and moved there whole: a failure on the way leaves no half file
    // at the path for a later save to add to.
    const QString building = path + QStringLiteral(".rebuild-") + UuidText::format(QUuid::createUuid());
    try {
        {
            SqliteConnection connection = SqliteConnection::open(building);
            ProjectRepository::applyConnectionPragmas(connection, repository.busyRetryPolicy().busyTimeoutMilliseconds);
            repository.migrateProjectSchema(connection);
            writeWhole(connection);
            // A single file without side files, so that the move takes all of it.
            connection.executeScript(QStringLiteral("PRAGMA journal_mode = DELETE;"));
        }
        WriteGateLock gate(ProjectWriteGateRegistry::gate(path));
        // What is left at the path belongs to the file that went (or to an empty one a reader
        // made there since): a WAL left behind would be read as the new file's.
        for (const QString& suffix : sideFileSuffixes)
            QFile::remove(path + suffix);
        if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(path).constData()) != 0)
            throw DatabaseError::engine(10,
                QStringLiteral("could not move the rebuilt project file into place: ")
                    + QString::fromLocal8Bit(std::strerror(errno)));
    } catch (...) {
        removeWithSideFiles(building);
        throw;
    }
    ProjectConnectionRegistry::dropIfStale(path);
}

} // namespace zavovoz
