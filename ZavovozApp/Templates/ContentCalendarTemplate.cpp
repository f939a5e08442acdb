#include "Templates/ContentCalendarTemplate.h"

#include "Store/Lifecycle/ProjectCreationError.h"

namespace zavovoz {

TemplateModel ContentCalendarTemplate::makeTemplateModel()
{
    throw ProjectCreationError(ProjectCreationError::Kind::templateUnavailable, QStringLiteral("Content Calendar"));
}

} // namespace zavovoz
