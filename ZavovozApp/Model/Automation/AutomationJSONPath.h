#pragma once
// A path into a JSON value: segments in order from the root; no segments is the whole
// value. Written into templates as a token (Base64url of its compact JSON, no padding).
// A value; any thread.

#include "Model/Automation/AutomationJSONPathSegment.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

class AutomationJSONPath {
public:
    AutomationJSONPath() = default;
    explicit AutomationJSONPath(QList<AutomationJSONPathSegment> segments);

    const QList<AutomationJSONPathSegment>& segments() const { return m_segments; }
    bool isEmpty() const { return m_segments.isEmpty(); }

    // A new path with one more segment at the end.
    AutomationJSONPath appending(const AutomationJSONPathSegment& segment) const;

    // "Whole value" without segments, else the segment titles joined with " > ".
    QString displayTitle() const;
    // The segment titles joined with " > " (empty without segments).
    static QString segmentTitles(const QList<AutomationJSONPathSegment>& segments);

    // The token form; none when the path cannot be written.
    std::optional<QString> encodedToken() const;
    // Reads a token (Base64url or standard Base64, padding optional); none on any failure.
    static std::optional<AutomationJSONPath> fromToken(QStringView token);

    // {"segments":[…]}.
    QJsonObject toJson() const;
    // "segments" required; throws ModelDecodingError.
    static AutomationJSONPath fromJson(const QJsonValue& json);

    bool operator==(const AutomationJSONPath& other) const { return m_segments == other.m_segments; }

private:
    QList<AutomationJSONPathSegment> m_segments;
};

size_t qHash(const AutomationJSONPath& path, size_t seed = 0);

} // namespace zavovoz
