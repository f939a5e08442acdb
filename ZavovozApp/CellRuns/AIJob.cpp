#include "CellRuns/AIJob.h"

#include <array>
#include <utility>

namespace zavovoz {

namespace {

constexpr std::array<std::pair<AIOutputMode, QLatin1StringView>, 5> outputModeNames { {
    { AIOutputMode::plainText, QLatin1StringView("plainText") },
    { AIOutputMode::json, QLatin1StringView("json") },
    { AIOutputMode::number, QLatin1StringView("number") },
    { AIOutputMode::boolean, QLatin1StringView("boolean") },
    { AIOutputMode::category, QLatin1StringView("category") },
} };

} // namespace

QString rawValue(AIOutputMode mode)
{
    for (const auto& [value, name] : outputModeNames) {
        if (value == mode)
            return name;
    }
    return {};
}

std::optional<AIOutputMode> aiOutputModeFromRawValue(QStringView raw)
{
    for (const auto& [value, name] : outputModeNames) {
        if (raw == name)
            return value;
    }
    return std::nullopt;
}

} // namespace zavovoz
