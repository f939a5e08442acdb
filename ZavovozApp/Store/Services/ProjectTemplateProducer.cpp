#include "Store/Services/ProjectTemplateProducer.h"

#include "Store/Services/ProjectCreationError.h"

namespace zavovoz {

QString ProjectTemplateProducer::title(SeededProjectTemplate seededTemplate)
{
    switch (seededTemplate) {
    case SeededProjectTemplate::contentCalendar:
        return QStringLiteral("Content Calendar");
    case SeededProjectTemplate::productRoadmap:
        return QStringLiteral("Product Roadmap");
    case SeededProjectTemplate::inventoryTracking:
        return QStringLiteral("Inventory Tracking");
    case SeededProjectTemplate::marketingCampaignPlanner:
        return QStringLiteral("Marketing Campaign Planner");
    case SeededProjectTemplate::eventPlanning:
        return QStringLiteral("Event Planning");
    case SeededProjectTemplate::socialMediaCalendar:
        return QStringLiteral("Social Media Calendar");
    }
    return {};
}

QUuid NoProjectTemplates::createSalesCRMProject(const ProjectRepository&) const
{
    throw ProjectCreationError(ProjectCreationError::Kind::templateUnavailable, QStringLiteral("Sales CRM"));
}

QUuid NoProjectTemplates::createProjectTrackerProject(const ProjectRepository&) const
{
    throw ProjectCreationError(ProjectCreationError::Kind::templateUnavailable, QStringLiteral("Project Tracker"));
}

QUuid NoProjectTemplates::createProject(SeededProjectTemplate seededTemplate, const ProjectRepository&) const
{
    throw ProjectCreationError(ProjectCreationError::Kind::templateUnavailable, title(seededTemplate));
}

} // namespace zavovoz
