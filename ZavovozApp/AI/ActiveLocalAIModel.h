#pragma once
// Which backend answers Local AI requests: the one of the active catalogue entry, as this
// machine and the developer switches allow. Reads the settings and the environment anew at
// every call and keeps nothing; never fails (what stands in the way becomes an
// UnavailableLocalAIModel saying why). Any thread.

#include "AI/LocalAIModel.h"

#include <memory>

namespace zavovoz {

std::shared_ptr<LocalAIModel> makeActiveLocalAIModel();

} // namespace zavovoz
