#include "Templates/SalesCRMTemplate.h"

#include "Store/Lifecycle/ProjectCreationError.h"

namespace zavovoz {

TemplateModel SalesCRMTemplate::makeTemplateModel()
{
    throw ProjectCreationError(ProjectCreationError::Kind::templateUnavailable, QStringLiteral("Sales CRM"));
}

} // namespace zavovoz
