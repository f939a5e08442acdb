#include "AI/AppleIntelligenceAvailability.h"

#include <array>
#include <utility>

namespace zavovoz {

namespace {

constexpr std::array<std::pair<AppleIntelligenceAvailability, const char*>, 7> availabilityRawValues { {
    { AppleIntelligenceAvailability::checking, "checking" },
    { AppleIntelligenceAvailability::available, "available" },
    { AppleIntelligenceAvailability::notEnabled, "notEnabled" },
    { AppleIntelligenceAvailability::notEligible, "notEligible" },
    { AppleIntelligenceAvailability::modelNotReady, "modelNotReady" },
    { AppleIntelligenceAvailability::unsupportedSDK, "unsupportedSDK" },
    { AppleIntelligenceAvailability::unknown, "unknown" },
} };

} // namespace

QString appleIntelligenceAvailabilityRawValue(AppleIntelligenceAvailability availability)
{
    for (const auto& [value, raw] : availabilityRawValues) {
        if (value == availability)
            return QString::fromLatin1(raw);
    }
    return QStringLiteral("unknown");
}

std::optional<AppleIntelligenceAvailability> appleIntelligenceAvailabilityFromRawValue(const QString& rawValue)
{
    for (const auto& [value, raw] : availabilityRawValues) {
        if (rawValue == QLatin1String(raw))
            return value;
    }
    return std::nullopt;
}

std::optional<QString> appleIntelligenceUnavailableMessage(AppleIntelligenceAvailability availability)
{
    switch (availability) {
    case AppleIntelligenceAvailability::checking:
        return QStringLiteral("Checking Apple Intelligence availability...");
    case AppleIntelligenceAvailability::available:
        return std::nullopt;
    case AppleIntelligenceAvailability::notEnabled:
        return QStringLiteral("Enable Apple Intelligence in System Settings.");
    case AppleIntelligenceAvailability::notEligible:
        return QStringLiteral("This Mac does not support Apple Intelligence.");
    case AppleIntelligenceAvailability::modelNotReady:
        return QStringLiteral("Apple Intelligence model is still preparing.");
    case AppleIntelligenceAvailability::unsupportedSDK:
        return QStringLiteral("Apple Intelligence is not available in this build.");
    case AppleIntelligenceAvailability::unknown:
        break;
    }
    return QStringLiteral("Apple Intelligence status is unknown.");
}

AppleIntelligenceAvailability currentAppleIntelligenceAvailability()
{
    return AppleIntelligenceAvailability::unsupportedSDK;
}

} // namespace zavovoz
