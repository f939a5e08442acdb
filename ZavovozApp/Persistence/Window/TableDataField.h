#pragma once
// One field of a table data window: its stored identity, name, type, width and options
// (absent when the stored options could not be read). A value; copy freely, any thread.

#include "Model/FieldOptions.h"
#include "Model/SheetColumnType.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct TableDataField {
    QUuid id;
    QString name;
    SheetColumnType type = SheetColumnType::text;
    std::optional<double> width;
    std::optional<FieldOptions> options;

    friend bool operator==(const TableDataField&, const TableDataField&) = default;
};

} // namespace zavovoz
