#include "Templates/BuiltInProjectTemplates.h"

#include "Templates/ContentCalendarTemplate.h"
#include "Templates/EventPlanningTemplate.h"
#include "Templates/InventoryTrackingTemplate.h"
#include "Templates/MarketingCampaignPlannerTemplate.h"
#include "Templates/ProductRoadmapTemplate.h"
#include "Templates/ProjectTrackerTemplate.h"
#include "Templates/SalesCRMTemplate.h"
#include "Templates/SocialMediaCalendarTemplate.h"
#include "Templates/TemplateProjectCreation.h"

namespace zavovoz {

QUuid BuiltInProjectTemplates::createSalesCRMProject(const ProjectRepository& repository) const
{
    return TemplateProjectCreation::createProject(SalesCRMTemplate::makeTemplateModel(), repository);
}

QUuid BuiltInProjectTemplates::createProjectTrackerProject(const ProjectRepository& repository) const
{
    return TemplateProjectCreation::createProject(ProjectTrackerTemplate::makeTemplateModel(), repository);
}

QUuid BuiltInProjectTemplates::createProject(
    SeededProjectTemplate seededTemplate, const ProjectRepository& repository) const
{
    return TemplateProjectCreation::createProject(makeSeededTemplateModel(seededTemplate), repository);
}

TemplateModel BuiltInProjectTemplates::makeSeededTemplateModel(SeededProjectTemplate seededTemplate)
{
    switch (seededTemplate) {
    case SeededProjectTemplate::contentCalendar:
        return ContentCalendarTemplate::makeTemplateModel();
    case SeededProjectTemplate::productRoadmap:
        return ProductRoadmapTemplate::makeTemplateModel();
    case SeededProjectTemplate::inventoryTracking:
        return InventoryTrackingTemplate::makeTemplateModel();
    case SeededProjectTemplate::marketingCampaignPlanner:
        return MarketingCampaignPlannerTemplate::makeTemplateModel();
    case SeededProjectTemplate::eventPlanning:
        return EventPlanningTemplate::makeTemplateModel();
    case SeededProjectTemplate::socialMediaCalendar:
        return SocialMediaCalendarTemplate::makeTemplateModel();
    }
    return ContentCalendarTemplate::makeTemplateModel();
}

} // namespace zavovoz
