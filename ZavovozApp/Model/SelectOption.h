#pragma once
// One choice of a select field: its identity (cells refer to it by id), its label and an
// optional colour. A value; copy freely, any thread.

#include "Model/SelectOptionColorID.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct SelectOption {
    QUuid id;
    QString label;
    std::optional<SelectOptionColorID> colorID;

    SelectOption() = default;
    SelectOption(const QUuid& id, QString label, std::optional<SelectOptionColorID> colorID = std::nullopt);

    friend bool operator==(const SelectOption&, const SelectOption&) = default;

    // "id" and "label" always, "colorID" only when set.
    QJsonObject toJson() const;
    // Strict: "id" and "label" required; a colour outside the raw values fails; missing or
    // null colour gives none. Throws ModelDecodingError.
    static SelectOption fromJson(const QJsonValue& json);
};

size_t qHash(const SelectOption& option, size_t seed = 0) noexcept;

} // namespace zavovoz
