#include "Templates/TemplateProjectCreation.h"

#include "Model/LinkedRecordReplacement.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Support/Logging.h"
#include "Support/UuidText.h"
#include "Templates/TemplateCreationError.h"

namespace zavovoz {

namespace {

constexpr const char* component = "Templates";

void logCleanupFailure(const char* what, const QUuid& projectID, const std::exception_ptr& failure)
{
    Logging::warning(component,
        QLatin1String(what) + QStringLiteral(" project_id=") + UuidText::format(projectID) + QStringLiteral(" error=\"")
            + ProjectRepository::errorText(failure) + QLatin1Char('"'));
}

} // namespace

QUuid TemplateProjectCreation::createProject(const TemplateModel& model, const ProjectRepository& repository)
{
    const QUuid projectID = repository.createProject(model.workbook);
    if (model.links.isEmpty())
        return projectID;
    // All links in one transaction: a project whose links fail is removed whole, so links
    // committed one by one before a failure would never be seen, and one transaction is a
    // fraction of the time (each call opens the file and stamps the library).
    QList<LinkedRecordReplacement> replacements;
    replacements.reserve(model.links.size());
    for (const TemplateLink& link : model.links)
        replacements.append({ link.sourceRecordID, link.sourceFieldID, link.targetRecordIDs });
    try {
        repository.replaceLinkedRecords(replacements, projectID);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        removeHalfMadeProject(projectID, repository);
        throw TemplateCreationError(failure);
    }
    return projectID;
}

void TemplateProjectCreation::removeHalfMadeProject(
    const QUuid& projectID, const ProjectRepository& repository) noexcept
{
    // The soft delete keeps the folder for a later restore; nothing of a half-made template is
    // worth restoring, so its folder goes too. Failures here only log: the link write's failure
    // is what the caller must hear.
    std::optional<QString> databasePath;
    try {
        databasePath = repository.projectLocation(projectID).dbPath;
        repository.deleteProject(projectID);
    } catch (...) {
        logCleanupFailure("Half-made project could not be deleted", projectID, std::current_exception());
    }
    try {
        if (databasePath)
            repository.library().removeProjectFolder(*databasePath);
    } catch (...) {
        logCleanupFailure("Half-made project folder could not be removed", projectID, std::current_exception());
    }
}

} // namespace zavovoz
