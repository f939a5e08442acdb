#pragma once
// One field row of the record form: the field's id and 1-based column, its title, the cell's
// raw text, its type, and whether the form may edit it. A value; copy freely, any thread.

#include "Model/SheetColumnType.h"

#include <QString>
#include <QUuid>

namespace zavovoz {

struct RecordViewField {
    QUuid id;
    qint64 column = 1;
    QString name;
    QString value;
    SheetColumnType type = SheetColumnType::text;
    bool isEditable = true;

    friend bool operator==(const RecordViewField&, const RecordViewField&) = default;
};

} // namespace zavovoz
