#include "Templates/ProjectTrackerTemplate.h"

#include "Store/Lifecycle/ProjectCreationError.h"

namespace zavovoz {

TemplateModel ProjectTrackerTemplate::makeTemplateModel()
{
    throw ProjectCreationError(ProjectCreationError::Kind::templateUnavailable, QStringLiteral("Project Tracker"));
}

} // namespace zavovoz
