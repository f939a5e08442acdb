#pragma once
// One line of the kanban record sheet: a field with the text the sheet starts with and
// whether it may be edited; and one entry of the group-field menus.
// Value records; copy freely, any thread.

#include "Model/SheetColumnType.h"

#include <QString>
#include <QUuid>

namespace zavovoz {

struct KanbanRecordField {
    QUuid id;
    qint64 column = 0; // 1-based
    QString name;
    QString value; // the cell's raw text, or the group value a new record starts with
    SheetColumnType type = SheetColumnType::text;
    bool isEditable = true; // false for lookup, button and the record's times

    bool operator==(const KanbanRecordField&) const = default;
};

struct KanbanFieldChoice {
    QUuid id;
    QString name;
    bool isSelected = false; // the view's group field
    bool isGroupField = true;

    bool operator==(const KanbanFieldChoice&) const = default;
};

} // namespace zavovoz
