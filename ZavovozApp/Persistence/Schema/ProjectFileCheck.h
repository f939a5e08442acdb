#pragma once
// Whether a database file on disk is one this program may open as its own, and in what words
// a failure to open one is told. A file it cannot use (empty, not SQLite, cut short, or of a
// newer schema) is refused before anything writes into it, so it stays exactly as it was.

#include "Support/ZavovozError.h"

#include <QString>
#include <exception>

namespace zavovoz {

class SqliteConnection;

class ProjectFileRefusal : public ZavovozError {
public:
    enum class Kind { damaged, newerVersion };

    // `detail` says what was found, for the log.
    ProjectFileRefusal(Kind kind, const QString& detail);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

class ProjectFileCheck {
public:
    ProjectFileCheck() = delete;

    // Throws ProjectFileRefusal (damaged) when a file is at `path` but cannot hold a database:
    // it is empty, does not begin as an SQLite file does, or is shorter than its header says
    // with no write-ahead log beside it to complete it. Reads the header only; a missing file
    // passes (its creator makes it).
    static void refuseUnusableFile(const QString& path);
    // Throws ProjectFileRefusal (newerVersion) when the project file's schema is above
    // `currentVersion` (its migration rows or its project_meta say so). Reads only.
    static void refuseNewerSchema(SqliteConnection& connection, int currentVersion);

    // The two kinds of file this program keeps.
    enum class StoredFile { project, library };
    // Throws ProjectFileRefusal when the database `connection` holds is not a `kind` this
    // version may use: another program's (tables, none of ours: damaged) or a newer version's
    // (newerVersion). A database without tables passes (its creator sets it up). Reads only, so
    // it runs before anything that may write the file, its journal mode included.
    static void refuseForeignOrNewer(SqliteConnection& connection, StoredFile kind);

    // Whether another connection holds the write lock of the file at `path` for longer than
    // `momentMilliseconds` (an open migrates, which waits for it); the caller's thread waits
    // that long at most. Refuses an unusable file first; writes nothing.
    static constexpr int momentaryHoldMilliseconds = 1000;
    static bool isWriteHeldElsewhere(const QString& path, int momentMilliseconds = momentaryHoldMilliseconds);

    // What a person is told of a failure to open a file.
    enum class Failure { busy, damaged, notPermitted, newerVersion, diskFull, other };
    static Failure failureOf(const std::exception& failure);
    static Failure failureOf(const std::exception_ptr& failure);
};

} // namespace zavovoz
