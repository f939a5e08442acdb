#include "Templates/InventoryTrackingTemplate.h"

#include "Store/Lifecycle/ProjectCreationError.h"

namespace zavovoz {

TemplateModel InventoryTrackingTemplate::makeTemplateModel()
{
    throw ProjectCreationError(ProjectCreationError::Kind::templateUnavailable, QStringLiteral("Inventory Tracking"));
}

} // namespace zavovoz
