#include "Templates/EventPlanningTemplate.h"

#include "Store/Lifecycle/ProjectCreationError.h"

namespace zavovoz {

TemplateModel EventPlanningTemplate::makeTemplateModel()
{
    throw ProjectCreationError(ProjectCreationError::Kind::templateUnavailable, QStringLiteral("Event Planning"));
}

} // namespace zavovoz
