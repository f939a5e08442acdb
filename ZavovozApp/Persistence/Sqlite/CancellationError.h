#pragma once
// The failure of work whose task was cancelled before it finished.

#include "Support/ZavovozError.h"

#include <functional>

namespace zavovoz {

class CancellationError : public ZavovozError {
public:
    CancellationError();

    // Throws when the check is set and says the work was cancelled.
    static void throwIf(const std::function<bool()>& isCancelled);
};

} // namespace zavovoz
