#pragma once
// Options of a lookup field: the linked-record field of the same table to follow and the
// field of the linked table to show. A value; copy freely, any thread.

#include <QJsonObject>
#include <QJsonValue>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct LookupFieldOptions {
    std::optional<QUuid> linkedFieldID;
    std::optional<QUuid> targetFieldID;

    LookupFieldOptions() = default;
    LookupFieldOptions(std::optional<QUuid> linkedFieldID, std::optional<QUuid> targetFieldID);

    friend bool operator==(const LookupFieldOptions&, const LookupFieldOptions&) = default;

    // Both keys only when set.
    QJsonObject toJson() const;
    // Both keys optional; a present malformed value throws ModelDecodingError.
    static LookupFieldOptions fromJson(const QJsonValue& json);
};

} // namespace zavovoz
