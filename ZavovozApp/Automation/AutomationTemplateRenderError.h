#pragma once
// A template that cannot be rendered: it uses the trigger record's fields in a run that has
// no trigger record. Thrown by AutomationTemplateRenderer::renderWithoutRecord; any thread.

#include "Support/ZavovozError.h"

namespace zavovoz {

class AutomationTemplateRenderError : public ZavovozError {
public:
    enum class Kind { triggerRecordFieldsUnavailable };

    explicit AutomationTemplateRenderError(Kind kind = Kind::triggerRecordFieldsUnavailable);

    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

} // namespace zavovoz
