#pragma once
// Turns a built-in template into a new local project: creates it from the workbook, then writes
// the record links (the repository mirrors each into its inverse field). A project whose links
// cannot be written is removed again, its library row and its files, and TemplateCreationError
// is thrown.
// Synchronous, any thread; blocking database work through the repository.

#include "Templates/TemplateModel.h"

#include <QUuid>

namespace zavovoz {

class ProjectRepository;

class TemplateProjectCreation {
public:
    // The new project's id. A failure to create the project is the repository's, unchanged.
    static QUuid createProject(const TemplateModel& model, const ProjectRepository& repository);

private:
    static void removeHalfMadeProject(const QUuid& projectID, const ProjectRepository& repository) noexcept;
};

} // namespace zavovoz
