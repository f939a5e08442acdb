#include "Templates/MarketingCampaignPlannerTemplate.h"

#include "Store/Lifecycle/ProjectCreationError.h"

namespace zavovoz {

TemplateModel MarketingCampaignPlannerTemplate::makeTemplateModel()
{
    throw ProjectCreationError(
        ProjectCreationError::Kind::templateUnavailable, QStringLiteral("Marketing Campaign Planner"));
}

} // namespace zavovoz
