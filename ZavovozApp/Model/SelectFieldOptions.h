#pragma once
// Options of a single- or multi-select field: its choices in order.
// A value on an implicitly shared list; copy freely, any thread.

#include "Model/SelectOption.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>

namespace zavovoz {

struct SelectFieldOptions {
    QList<SelectOption> options;

    SelectFieldOptions() = default;
    explicit SelectFieldOptions(QList<SelectOption> options);

    friend bool operator==(const SelectFieldOptions&, const SelectFieldOptions&) = default;

    QJsonObject toJson() const;
    // Strict: "options" required (an empty array is fine). Throws ModelDecodingError.
    static SelectFieldOptions fromJson(const QJsonValue& json);
};

} // namespace zavovoz
