#pragma once
// The failure of a step of the automation AI self-check: its description is the fixed English
// sentence of the step, sometimes followed by ": " and the value that was found. A value; any
// thread.

#include "Support/ZavovozError.h"

namespace zavovoz {

class AutomationAISmokeCheckError : public ZavovozError {
public:
    using ZavovozError::ZavovozError;
    const QString& message() const noexcept { return description(); }
};

} // namespace zavovoz
