#pragma once
// Options of a linked-record field: the target table, the inverse field there, whether a
// cell may link several records, and the target field that names a linked record.
// A value; copy freely, any thread.

#include <QJsonObject>
#include <QJsonValue>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct LinkedRecordFieldOptions {
    std::optional<QUuid> targetTableID;
    std::optional<QUuid> inverseFieldID;
    bool allowsMultiple = false;
    std::optional<QUuid> displayFieldID;

    LinkedRecordFieldOptions() = default;
    LinkedRecordFieldOptions(std::optional<QUuid> targetTableID, std::optional<QUuid> inverseFieldID,
        bool allowsMultiple, std::optional<QUuid> displayFieldID);

    friend bool operator==(const LinkedRecordFieldOptions&, const LinkedRecordFieldOptions&) = default;

    // "allowsMultiple" always; the identifiers only when set.
    QJsonObject toJson() const;
    // Strict: "allowsMultiple" required. Throws ModelDecodingError.
    static LinkedRecordFieldOptions fromJson(const QJsonValue& json);
};

} // namespace zavovoz
