#pragma once
// What builds the built-in projects into a repository: the two example projects (Sales CRM,
// Project Tracker) and the six seeded templates. The builders come with the templates; until
// they do, NoProjectTemplates refuses every one.
// One per process, shared by every store; called on the main thread.

#include "Model/SeededProjectTemplate.h"

#include <QString>
#include <QUuid>

namespace zavovoz {

class ProjectRepository;

class ProjectTemplateProducer {
public:
    virtual ~ProjectTemplateProducer() = default;
    // The seeded template's project name: "Content Calendar", "Product Roadmap", …
    static QString title(SeededProjectTemplate seededTemplate);

    // Each creates its project in `repository`, record links included, and returns its id.
    // Each throws the repository's failure; a project half made when its links could not be
    // written is deleted before the failure is rethrown.
    virtual QUuid createSalesCRMProject(const ProjectRepository& repository) const = 0;
    virtual QUuid createProjectTrackerProject(const ProjectRepository& repository) const = 0;
    virtual QUuid createProject(SeededProjectTemplate seededTemplate, const ProjectRepository& repository) const = 0;
};

class NoProjectTemplates final : public ProjectTemplateProducer {
public:
    // Each throws ProjectCreationError (templateUnavailable).
    QUuid createSalesCRMProject(const ProjectRepository& repository) const override;
    QUuid createProjectTrackerProject(const ProjectRepository& repository) const override;
    QUuid createProject(SeededProjectTemplate seededTemplate, const ProjectRepository& repository) const override;
};

} // namespace zavovoz
