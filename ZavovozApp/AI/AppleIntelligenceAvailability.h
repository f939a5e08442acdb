#pragma once
// The state of the system's on-device language model as the application sees it, with the
// sentence of each state that keeps a generation from running. This platform has no such
// model, so every read gives unsupportedSDK. Values; any thread.

#include <QString>

#include <optional>

namespace zavovoz {

enum class AppleIntelligenceAvailability {
    checking,
    available,
    notEnabled,
    notEligible,
    modelNotReady,
    unsupportedSDK,
    unknown,
};

QString appleIntelligenceAvailabilityRawValue(AppleIntelligenceAvailability availability);
// None for a raw value that names no state.
std::optional<AppleIntelligenceAvailability> appleIntelligenceAvailabilityFromRawValue(const QString& rawValue);
// None for available.
std::optional<QString> appleIntelligenceUnavailableMessage(AppleIntelligenceAvailability availability);

// What the system reports now: on this platform always unsupportedSDK.
AppleIntelligenceAvailability currentAppleIntelligenceAvailability();

} // namespace zavovoz
