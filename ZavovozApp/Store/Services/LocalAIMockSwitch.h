#pragma once
// Whether local model work runs on the mock backend: ZAVOVOZ_LOCAL_AI_USE_MOCK is exactly "1",
// or a self-check launch argument is given. Read on every call; main thread.

#include "Support/SelfCheckLaunch.h"

#include <QtGlobal>

namespace zavovoz {

inline bool usesMockLocalAIBackend()
{
    return qEnvironmentVariable("ZAVOVOZ_LOCAL_AI_USE_MOCK") == u"1" || isMockedSelfCheckLaunch();
}

} // namespace zavovoz
