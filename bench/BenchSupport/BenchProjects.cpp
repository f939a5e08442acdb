#include "BenchSupport/BenchProjects.h"

#include "BenchSupport/BenchTable.h"
#include "Persistence/Connections/ProjectDatabase.h"
#include "Persistence/Sqlite/SqliteRow.h"
#include "Persistence/Stored/RowReaders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <map>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace zavovoz {

namespace {

// The folder named by ZAVOVOZ_BENCH_PROJECT_CACHE keeps each stored project between runs
// (a million records take minutes to write): a run copies it into its own repository, so
// the benchmarks that write to it never change the kept file. Empty when not set. Empty the
// folder when the generated table changes: a kept file is not checked against it.
QString cacheFolder() { return qEnvironmentVariable("ZAVOVOZ_BENCH_PROJECT_CACHE"); }

// With ZAVOVOZ_BENCH_PROJECT_CACHE_LINK=1 the kept file is linked into the run's repository
// instead of copied, for runs of benchmarks that only read the project file: a million
// records' file is several gigabytes, and a copy doubles what the disk must hold.
bool linksCachedFiles() { return qEnvironmentVariable("ZAVOVOZ_BENCH_PROJECT_CACHE_LINK") == QStringLiteral("1"); }

// The project of `records` copied from the cache, written there first when it is not kept yet.
StoredBenchProject cachedProject(qint64 records, const QString& folder, const QString& path)
{
    const QString base = folder + QStringLiteral("/stored-%1").arg(records);
    const QString cachedFile = base + QStringLiteral(".db");
    const QString idFile = base + QStringLiteral(".id");
    QFile id(idFile);
    if (!QFile::exists(cachedFile) || !id.open(QIODevice::ReadOnly)) {
        QDir().mkpath(folder);
        const QUuid projectID = QUuid::createUuid();
        BenchProjects::rawFile(records).write(cachedFile, projectID);
        // The id is written last: a run stopped before it leaves no file that looks kept.
        QSaveFile written(idFile);
        if (!written.open(QIODevice::WriteOnly) || written.write(projectID.toByteArray()) < 0 || !written.commit())
            throw std::runtime_error("cannot write the bench project cache's id file");
        if (!id.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the bench project cache's id file");
    }
    const QUuid projectID(id.readAll());
    if (projectID.isNull())
        throw std::runtime_error("the bench project cache's id file holds no id");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    const bool placed = linksCachedFiles()
        ? ::link(QFile::encodeName(cachedFile).constData(), QFile::encodeName(path).constData()) == 0
        : QFile::copy(cachedFile, path);
    if (!placed)
        throw std::runtime_error("cannot copy the cached bench project");
    RawProjectFile::registerProject(BenchProjects::repository(), projectID, path);
    // The file holds one table; its id is read without loading its rows.
    QUuid table;
    BenchProjects::repository().openProjectDatabase(path).connection().queryFirst(
        QStringLiteral("SELECT id FROM app_tables WHERE deleted_at IS NULL"), {},
        [&](const SqliteRow& row) { table = RowReaders::storedUUID(row, 0); });
    return { records, projectID, path, table, std::nullopt };
}

} // namespace

ProjectRepository& BenchProjects::repository()
{
    static ProjectRepository shared(ProjectRepository::Location::temporaryFolder);
    return shared;
}

const Workbook& BenchProjects::workbook(qint64 records)
{
    static std::map<qint64, Workbook> workbooks;
    auto found = workbooks.find(records);
    if (found == workbooks.end())
        found = workbooks.emplace(records, BenchTable::workbook(records)).first;
    return found->second;
}

const RawProjectFile& BenchProjects::rawFile(qint64 records)
{
    static std::map<qint64, std::unique_ptr<RawProjectFile>> files;
    std::unique_ptr<RawProjectFile>& file = files[records];
    if (!file)
        file = std::make_unique<RawProjectFile>(workbook(records));
    return *file;
}

const StoredBenchProject& BenchProjects::stored(qint64 records)
{
    static std::map<qint64, StoredBenchProject> projects;
    auto found = projects.find(records);
    if (found == projects.end() && !cacheFolder().isEmpty()) {
        found = projects
                    .emplace(records,
                        cachedProject(records, cacheFolder(), scratchPath(QStringLiteral("stored-%1").arg(records))))
                    .first;
    }
    if (found == projects.end()) {
        const Workbook& built = workbook(records);
        StoredBenchProject project { records, QUuid::createUuid(),
            scratchPath(QStringLiteral("stored-%1").arg(records)), built.sheets().at(0).id(), built };
        rawFile(records).write(project.path, project.projectID);
        RawProjectFile::registerProject(repository(), project.projectID, project.path);
        found = projects.emplace(records, project).first;
    }
    return found->second;
}

Workbook& BenchProjects::loaded(qint64 records)
{
    static std::map<qint64, Workbook> workbooks;
    auto found = workbooks.find(records);
    if (found == workbooks.end())
        found = workbooks.emplace(records, repository().loadWorkbook(stored(records).projectID)).first;
    return found->second;
}

const Workbook& StoredBenchProject::workbook() const { return built ? *built : BenchProjects::loaded(records); }

QString BenchProjects::scratchPath(const QString& name)
{
    return repository().projectsDirectory() + QLatin1Char('/') + name + QStringLiteral("/project.db");
}

} // namespace zavovoz
