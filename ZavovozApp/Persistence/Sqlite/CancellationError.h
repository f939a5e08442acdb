#pragma once
// The failure of work whose task was cancelled before it finished.

#include "Support/ZavovozError.h"

namespace zavovoz {

class CancellationError : public ZavovozError {
public:
    CancellationError();
};

} // namespace zavovoz
