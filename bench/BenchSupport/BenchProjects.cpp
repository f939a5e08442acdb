#include "BenchSupport/BenchProjects.h"

#include "BenchSupport/BenchTable.h"

#include <map>
#include <memory>

namespace zavovoz {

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
    if (found == projects.end()) {
        StoredBenchProject project { workbook(records), QUuid::createUuid(),
            scratchPath(QStringLiteral("stored-%1").arg(records)) };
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

QString BenchProjects::scratchPath(const QString& name)
{
    return repository().projectsDirectory() + QLatin1Char('/') + name + QStringLiteral("/project.db");
}

} // namespace zavovoz
