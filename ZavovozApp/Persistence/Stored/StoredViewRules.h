#pragma once
// The JSON records of a view's list columns: filters_json, sorts_json and
// field_widths_json hold arrays of them, hidden_field_ids_json and field_order_json arrays of
// field ids. Every key is written; on reading every key is required and a missing key, a
// value of the wrong JSON type or an unknown operation or direction fails the whole array
// with ModelDecodingError. Values; any thread.

#include "Model/ViewFilterOperation.h"
#include "Model/ViewSortDirection.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct StoredFilter {
    QUuid id;
    QUuid fieldID;
    ViewFilterOperation operation = ViewFilterOperation::equals;
    QString value;

    bool operator==(const StoredFilter&) const = default;
    QJsonObject toJson() const;
    static StoredFilter fromJson(const QJsonValue& json);
};

struct StoredSort {
    QUuid id;
    QUuid fieldID;
    ViewSortDirection direction = ViewSortDirection::ascending;

    bool operator==(const StoredSort&) const = default;
    QJsonObject toJson() const;
    static StoredSort fromJson(const QJsonValue& json);
};

struct StoredFieldWidth {
    QUuid fieldID;
    double width = 0;

    bool operator==(const StoredFieldWidth&) const = default;
    QJsonObject toJson() const;
    static StoredFieldWidth fromJson(const QJsonValue& json);
};

class StoredViewRules {
public:
    // NULL (none) reads as an empty list; text that is not a JSON array of the records fails.
    static QList<StoredFilter> decodeFilters(const std::optional<QString>& json);
    static QList<StoredSort> decodeSorts(const std::optional<QString>& json);
    static QList<StoredFieldWidth> decodeFieldWidths(const std::optional<QString>& json);
    static QList<QUuid> decodeFieldIDs(const std::optional<QString>& json);

    static QString encodeFilters(const QList<StoredFilter>& filters);
    static QString encodeSorts(const QList<StoredSort>& sorts);
    static QString encodeFieldWidths(const QList<StoredFieldWidth>& widths);
    static QString encodeFieldIDs(const QList<QUuid>& ids);

    // Parses JSON text; ModelDecodingError when it is not JSON.
    static QJsonValue parseJSONText(const QString& text);
};

} // namespace zavovoz
