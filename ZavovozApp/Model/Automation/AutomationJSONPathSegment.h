#pragma once
// One step of a JSON path: an object member by name, an array element by position, an
// array's first element, or the number of elements or members. A value; any thread.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

namespace zavovoz {

class AutomationJSONPathSegment {
public:
    enum class Kind { key, index, firstItem, count };

    // "key", "index", "firstItem", "count".
    static QString rawValue(Kind kind);
    // Exact, case-sensitive; none for any other text.
    static std::optional<Kind> kindFromRawValue(QStringView raw);

    static AutomationJSONPathSegment key(const QString& name);
    static AutomationJSONPathSegment index(qint64 position);
    static AutomationJSONPathSegment firstItem();
    static AutomationJSONPathSegment count();

    Kind kind() const { return m_kind; }
    // The member name of a key segment; empty for the other kinds.
    const QString& keyName() const { return m_key; }
    // The zero-based position of an index segment; 0 for the other kinds.
    qint64 indexPosition() const { return m_index; }

    // The key itself, "Result N" (index + 1), "First result" or "Number of results".
    QString displayTitle() const;

    // {"kind":…} with "value" for key and index only.
    QJsonObject toJson() const;
    // "kind" required; "value" required (string or integer) for key and index, not read
    // otherwise; other members ignored. Throws ModelDecodingError.
    static AutomationJSONPathSegment fromJson(const QJsonValue& json);

    bool operator==(const AutomationJSONPathSegment& other) const;

private:
    AutomationJSONPathSegment(Kind kind, QString key, qint64 index);

    Kind m_kind;
    QString m_key;
    qint64 m_index = 0;
};

size_t qHash(const AutomationJSONPathSegment& segment, size_t seed = 0);

} // namespace zavovoz
