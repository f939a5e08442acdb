#pragma once
// Writing a project anew whose file was removed or replaced while it was open: the open
// workbook is the only whole copy left, so it becomes a new file at the old path. Runs on the
// caller's thread, not on the file's connection actor; throws on failure and then leaves the
// path as it was.

#include <QString>
#include <functional>

namespace zavovoz {

class ProjectRepository;
class SqliteConnection;

class ProjectFileRebuild {
public:
    ProjectFileRebuild() = delete;

    // `writeWhole` writes the complete project, link lists included, into the new file's
    // connection (schema current, pragmas set). The new file is built beside `databasePath`
    // and moved into its place whole; the old file's connection actor is forgotten.
    static void rebuild(const ProjectRepository& repository, const QString& databasePath,
        const std::function<void(SqliteConnection&)>& writeWhole);
};

} // namespace zavovoz
