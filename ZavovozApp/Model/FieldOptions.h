#pragma once
// The per-type options of one field: five independent optional members; readers use the
// member that matches the field's type. No member set means the field has no options.
// A value; copy freely, any thread.

#include "Model/ButtonFieldOptions.h"
#include "Model/FileFieldOptions.h"
#include "Model/LinkedRecordFieldOptions.h"
#include "Model/LookupFieldOptions.h"
#include "Model/SelectFieldOptions.h"

#include <QJsonObject>
#include <QJsonValue>
#include <optional>

namespace zavovoz {

struct FieldOptions {
    std::optional<LinkedRecordFieldOptions> linkedRecord;
    std::optional<LookupFieldOptions> lookup;
    std::optional<ButtonFieldOptions> button;
    std::optional<SelectFieldOptions> select;
    std::optional<FileFieldOptions> file;

    FieldOptions() = default;
    FieldOptions(std::optional<LinkedRecordFieldOptions> linkedRecord, std::optional<LookupFieldOptions> lookup,
        std::optional<ButtonFieldOptions> button, std::optional<SelectFieldOptions> select,
        std::optional<FileFieldOptions> file);

    // True when no member is set.
    bool isEmpty() const;
    // Whether the options name the field: as a link's display field, or as a lookup's link
    // field or target field.
    bool refersToField(const QUuid& fieldID) const;

    friend bool operator==(const FieldOptions&, const FieldOptions&) = default;

    // Only the members that are set; no member gives {}.
    QJsonObject toJson() const;
    // Every member optional (missing or null gives none); a member that fails to decode
    // fails the whole options. Throws ModelDecodingError.
    static FieldOptions fromJson(const QJsonValue& json);
};

} // namespace zavovoz
