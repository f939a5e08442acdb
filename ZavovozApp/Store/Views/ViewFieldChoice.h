#pragma once
// One field offered by the gallery and calendar menus: its id, its name as the grid shows it,
// its stored type (text when none) and whether the menu's purpose has it chosen.
// A value record; copy freely, any thread.

#include "Model/SheetColumnType.h"

#include <QString>
#include <QUuid>

namespace zavovoz {

struct ViewFieldChoice {
    QUuid id;
    QString name;
    SheetColumnType type = SheetColumnType::text;
    bool isSelected = false;

    bool operator==(const ViewFieldChoice&) const = default;
};

} // namespace zavovoz
