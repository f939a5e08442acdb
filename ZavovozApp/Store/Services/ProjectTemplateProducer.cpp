#include "Store/Services/ProjectTemplateProducer.h"

#include "Store/Lifecycle/ProjectCreationError.h"

namespace zavovoz {

QString ProjectTemplateProducer::title(ProjectTemplate kind)
{
    switch (kind) {
    case ProjectTemplate::salesCRM:
        return QStringLiteral("Sales CRM");
    case ProjectTemplate::projectTracker:
        return QStringLiteral("Project Tracker");
    case ProjectTemplate::contentCalendar:
        return QStringLiteral("Content Calendar");
    case ProjectTemplate::productRoadmap:
        return QStringLiteral("Product Roadmap");
    case ProjectTemplate::inventoryTracking:
        return QStringLiteral("Inventory Tracking");
    case ProjectTemplate::marketingCampaignPlanner:
        return QStringLiteral("Marketing Campaign Planner");
    case ProjectTemplate::eventPlanning:
        return QStringLiteral("Event Planning");
    case ProjectTemplate::socialMediaCalendar:
        return QStringLiteral("Social Media Calendar");
    }
    return {};
}

QUuid NoProjectTemplates::createProject(ProjectTemplate kind, const ProjectRepository& repository) const
{
    Q_UNUSED(repository);
    throw ProjectCreationError(ProjectCreationError::Kind::templateUnavailable, title(kind));
}

} // namespace zavovoz
