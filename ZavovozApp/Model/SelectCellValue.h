#pragma once
// The typed value of a select cell: the chosen options' identifiers, each once, in the order
// the cell names them. A value on an implicitly shared list; copy freely, any thread.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QUuid>

namespace zavovoz {

struct SelectCellValue {
    QList<QUuid> optionIDs;

    SelectCellValue() = default;
    explicit SelectCellValue(QList<QUuid> optionIDs);

    friend bool operator==(const SelectCellValue&, const SelectCellValue&) = default;

    // {"optionIDs": [...]}
    QJsonObject toJson() const;
    // Strict: "optionIDs" required. Throws ModelDecodingError.
    static SelectCellValue fromJson(const QJsonValue& json);
};

} // namespace zavovoz
