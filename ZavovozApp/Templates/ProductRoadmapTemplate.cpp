#include "Templates/ProductRoadmapTemplate.h"

#include "Store/Lifecycle/ProjectCreationError.h"

namespace zavovoz {

TemplateModel ProductRoadmapTemplate::makeTemplateModel()
{
    throw ProjectCreationError(ProjectCreationError::Kind::templateUnavailable, QStringLiteral("Product Roadmap"));
}

} // namespace zavovoz
