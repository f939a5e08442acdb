#include "Templates/SocialMediaCalendarTemplate.h"

#include "Store/Lifecycle/ProjectCreationError.h"

namespace zavovoz {

TemplateModel SocialMediaCalendarTemplate::makeTemplateModel()
{
    throw ProjectCreationError(
        ProjectCreationError::Kind::templateUnavailable, QStringLiteral("Social Media Calendar"));
}

} // namespace zavovoz
