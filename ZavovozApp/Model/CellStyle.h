#pragma once
// The formatting slot of a cell. It has no attributes yet; a present style is written as
// the empty JSON object. A value; copy freely, any thread.

#include <QJsonObject>

namespace zavovoz {

struct CellStyle {
    friend bool operator==(const CellStyle&, const CellStyle&) = default;

    QJsonObject toJson() const { return {}; }
};

} // namespace zavovoz
