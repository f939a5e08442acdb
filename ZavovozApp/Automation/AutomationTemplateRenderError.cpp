/*
 * Gives the error its one fixed message, whatever kind is passed.
 */
#include "Automation/AutomationTemplateRenderError.h"

namespace zavovoz {

AutomationTemplateRenderError::AutomationTemplateRenderError(Kind kind)
    : ZavovozError(QStringLiteral("Trigger record fields are not available"))
    , m_kind(kind)
{
}

} // namespace zavovoz
