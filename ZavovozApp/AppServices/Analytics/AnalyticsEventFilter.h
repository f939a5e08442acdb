#pragma once
// The privacy rules of analytics: the sanitiser every text value passes through, and the
// before-send filter that keeps only the allowed properties of the three event kinds and
// drops every other event. Pure functions of their inputs; any thread.

#include "AppServices/Analytics/AnalyticsEvent.h"

#include <QJsonValue>
#include <QStringView>
#include <functional>
#include <optional>

namespace zavovoz {

class AnalyticsEventFilter {
public:
    static constexpr int maximumValueLength = 200;
    static constexpr int maximumExceptions = 4;
    static constexpr int maximumFrames = 80;
    static constexpr int maximumDebugImages = 80;

    // The last path component when the text holds "/" or "\" (either cuts), every character
    // outside letters, digits, "._:-$<>[]()" and space as "_", trimmed, "unknown" when
    // empty, at most 200 characters.
    static QString sanitizedValue(QStringView text);

    // The event as it may leave the process, or none when it must not: "$screen" and
    // "Application Installed" keep their allow-listed properties, "$exception" is rebuilt from
    // its known keys with the given super properties and install identifier.
    static std::optional<AnalyticsEvent> filter(
        const AnalyticsEvent& event, const QJsonObject& superProperties, const std::function<QString()>& installID);

    static QJsonObject sanitizedExceptionProperties(
        const QJsonObject& properties, const QJsonObject& superProperties, const QString& installID);

    // A Bool as is, a number by its truth, "true"/"1"/"yes" and "false"/"0"/"no" in any case;
    // none otherwise.
    static std::optional<bool> boolValue(const QJsonValue& value);
    // A whole number, a number truncated, or decimal digits with an optional sign that fit 64
    // bits; none otherwise.
    static std::optional<qint64> intValue(const QJsonValue& value);
};

} // namespace zavovoz
