#pragma once
// The failure of a write to a project file that was removed or replaced while its connection
// was open: the connection would write into a file that is no longer at its path.

#include "Support/ZavovozError.h"

namespace zavovoz {

class ProjectFileGoneError : public ZavovozError {
public:
    ProjectFileGoneError();
};

} // namespace zavovoz
