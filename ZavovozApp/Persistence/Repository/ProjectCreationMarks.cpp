/*
 * Ties a new project's folder to a lock file beside it and clears up after creations that ended
 * early. The constructor of the mark creates and locks the file, and finish() unlinks it before
 * letting the lock go. The settling pass finds the files by name, tries each lock without waiting,
 * and asks the library about the id before it touches the folder. Both sides depend on the same
 * name format and on flock, so a change to either must be made on both.
 */
#include "Persistence/Repository/ProjectCreationMarks.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/DatabaseError.h"
#include "Support/Logging.h"
#include "Support/UuidText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zavovoz {

namespace {

const QLatin1String markSuffix(".creating");
// What a creation writes into its folder: the database and SQLite's companions of it.
const QLatin1String databaseName("project.db");

// An interrupted wait is tried again. With LOCK_NB a lock held elsewhere gives false at once.
bool lockDescriptor(int descriptor, int operation)
{
    for (;;) {
        if (::flock(descriptor, operation) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// Whether the open mark is still the file at its path (a settling start may have removed it
// between our open and our lock).
bool isSameFile(int descriptor, const QByteArray& path)
{
    // Device and inode together identify a file. lstat does not follow a link, so a symbolic link
    // now at the path counts as a different file.
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(descriptor, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

bool isListed(const ProjectRepository& repository, const QUuid& id)
{
    // Any row counts: a moved project keeps its files on purpose, and a deleted one's go with
    // the clean-up of deleted rows.
    return repository.readLibrary([&](SqliteConnection& library) {
        return library.queryFirst(QStringLiteral("SELECT 1 FROM projects WHERE id = ? LIMIT 1"),
            { SqlValue(UuidText::format(id)) }, [](const SqliteRow&) {});
    });
}

// Absent and removed both let the mark go; kept leaves it for a later start.
enum class FolderOutcome { absent, removed, kept };

// Removes a creation's folder when it holds nothing but what a creation writes.
FolderOutcome removeCreationFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat status = {};
    // Only ENOENT proves that the folder is gone. Any other error counts as kept, so the mark
    // survives.
    if (::lstat(path.constData(), &status) != 0)
        return errno == ENOENT ? FolderOutcome::absent : FolderOutcome::kept;
    if (!S_ISDIR(status.st_mode))
        return FolderOutcome::kept;
    // Hidden and System bring dot files, broken links and sockets into the list, so that they too
    // can stop the removal.
    const QFileInfoList entries
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // "project.db-wal" passes, "project.db.bak" does not.
        const bool ours = name == databaseName || name.startsWith(databaseName + QLatin1Char('-'));
        if (!ours || entry.isSymLink() || !entry.isFile())
            return FolderOutcome::kept;
    }
    // Deleting starts only after every entry has passed, so one foreign file leaves the whole
    // folder untouched.
    for (const QFileInfo& entry : entries) {
        if (!QFile::remove(entry.absoluteFilePath()))
            return FolderOutcome::kept;
    }
    // rmdir refuses a folder that is not empty, so a file added since the listing is kept.
    return ::rmdir(path.constData()) == 0 ? FolderOutcome::removed : FolderOutcome::kept;
}

} // namespace

QString ProjectCreationMark::markPath(const QString& projectsDirectory, const QUuid& projectID)
{
    return projectsDirectory + QStringLiteral("/.") + UuidText::format(projectID) + markSuffix;
}

ProjectCreationMark::ProjectCreationMark(const QString& projectsDirectory, const QUuid& projectID)
    : m_path(markPath(projectsDirectory, projectID))
{
    const QByteArray path = QFile::encodeName(m_path);
    // O_EXCL refuses a mark that already exists. O_CLOEXEC keeps a program started meanwhile from
    // inheriting the descriptor, which would hold the lock after this process ends.
    m_descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (m_descriptor < 0)
        throw DatabaseError::engine(14, QStringLiteral("unable to create ") + m_path);
    // A lock on an unlinked file would guard nothing. The descriptor is closed by hand because a
    // throwing constructor runs no destructor.
    if (!lockDescriptor(m_descriptor, LOCK_EX) || !isSameFile(m_descriptor, path)) {
        ::close(m_descriptor);
        m_descriptor = -1;
        throw DatabaseError::engine(14, QStringLiteral("unable to lock ") + m_path);
    }
}

ProjectCreationMark::~ProjectCreationMark()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void ProjectCreationMark::finish()
{
    // A second call does nothing.
    if (m_descriptor < 0)
        return;
    // Removed while still locked, so no settling start sees it free and half-done.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_descriptor);
    m_descriptor = -1;
}

int ProjectCreationMarks::settleUnfinishedCreations(const ProjectRepository& repository)
{
    const QString projects = repository.projectsDirectory();
    const QStringList marks = QDir(projects).entryList(
        { QStringLiteral(".*") + markSuffix }, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    int removed = 0;
    for (const QString& markName : marks) {
        // With a 36-character id the name has 46 characters: mid(1, 46 - 1 - 9) leaves the id.
        const QString idText = markName.mid(1, markName.size() - 1 - markSuffix.size());
        const std::optional<QUuid> id = UuidText::parse(idText);
        // The text also names the folder to remove, so only the exact spelling that format()
        // writes is accepted.
        if (!id || UuidText::format(*id) != idText)
            continue;
        const QByteArray path = QFile::encodeName(projects + QLatin1Char('/') + markName);
        const int descriptor = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        // A lock held elsewhere is a creation that still runs, in this process or another.
        if (!lockDescriptor(descriptor, LOCK_EX | LOCK_NB) || !isSameFile(descriptor, path)) {
            ::close(descriptor);
            continue;
        }
        bool listed = false;
        try {
            listed = isListed(repository, *id);
        } catch (...) {
            ::close(descriptor);
            throw;
        }
        // A listed project stays at absent, so below only its mark is removed.
        FolderOutcome outcome = FolderOutcome::absent;
        if (!listed)
            outcome = removeCreationFolder(projects + QLatin1Char('/') + idText);
        if (outcome == FolderOutcome::kept) {
            Logging::warning(ProjectRepository::logComponent,
                QStringLiteral("Unfinished project creation left in place project_id=") + idText
                    + QStringLiteral(" reason=\"not a folder that only a creation wrote\""));
        } else {
            if (outcome == FolderOutcome::removed) {
                ++removed;
                Logging::info(ProjectRepository::logComponent,
                    QStringLiteral("Unfinished project creation removed project_id=") + idText);
            }
            ::unlink(path.constData());
        }
        ::close(descriptor);
    }
    return removed;
}

} // namespace zavovoz
