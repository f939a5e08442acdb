#pragma once
// The built-in projects a window can create (the two example projects and the six seeded
// templates) and the interface of what builds one into a repository. The builders come with
// the templates; until they do, NoProjectTemplates refuses every template.
// One per process, shared by every store; called on the main thread.

#include <QString>
#include <QUuid>

namespace zavovoz {

class ProjectRepository;

enum class ProjectTemplate {
    salesCRM,
    projectTracker,
    contentCalendar,
    productRoadmap,
    inventoryTracking,
    marketingCampaignPlanner,
    eventPlanning,
    socialMediaCalendar,
};

class ProjectTemplateProducer {
public:
    virtual ~ProjectTemplateProducer() = default;
    // The template's project name: "Sales CRM", "Content Calendar", …
    static QString title(ProjectTemplate kind);
    // Creates the template as a new project of `repository`, its record links included, and
    // returns its id. Throws the repository's failure; a project half made when its links
    // could not be written is deleted before the failure is rethrown.
    virtual QUuid createProject(ProjectTemplate kind, const ProjectRepository& repository) const = 0;
};

class NoProjectTemplates final : public ProjectTemplateProducer {
public:
    // Throws ProjectCreationError (templateUnavailable).
    QUuid createProject(ProjectTemplate kind, const ProjectRepository& repository) const override;
};

} // namespace zavovoz
