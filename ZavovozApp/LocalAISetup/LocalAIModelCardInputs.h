#pragma once
// Everything one model card shows and does, computed by the Local AI sheet for one catalogue
// entry at each change: the entry, its facts on this machine, the installer's state (the same
// for every card) and the five actions. A value; main thread (the actions run there).

#include "AI/AppleIntelligenceAvailability.h"
#include "AI/LocalModelManifest.h"
#include "AI/ModelInstallState.h"

#include <QString>

#include <functional>
#include <optional>

namespace zavovoz {

struct LocalAIModelCardInputs {
    LocalModelManifest manifest;
    bool isActive = false;
    bool isInstalled = false;
    bool isCompatible = false;
    bool canRun = false;
    bool isRecommended = false;
    bool isInstallTarget = false;
    ModelInstallState installState;
    bool isResident = false;
    QString activeDetail;
    std::optional<QString> incompatibilityReason;
    // Given for the entry that runs on the system model only.
    std::optional<AppleIntelligenceAvailability> availability;
    std::function<void()> onInstall;
    std::function<void()> onUse;
    std::function<void()> onCancel;
    std::function<void()> onRemove;
    std::function<void()> onUnload;
};

} // namespace zavovoz
