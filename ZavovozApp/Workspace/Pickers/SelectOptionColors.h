#pragma once
// The colours select options take by their place in a list: the fixed order in which options
// without a colour of their own are coloured (also the order of the palette's swatches), the
// names of the colours, and the short text the palette previews a label with. Pure; any thread.

#include "Model/SelectOption.h"
#include "Model/SelectOptionColorID.h"

#include <QList>
#include <QString>
#include <array>

namespace zavovoz {

// Position i of a list takes entry i mod 7.
inline constexpr std::array<SelectOptionColorID, 7> SelectOptionAutoColorOrder { SelectOptionColorID::yellow,
    SelectOptionColorID::peach, SelectOptionColorID::blue, SelectOptionColorID::green, SelectOptionColorID::coral,
    SelectOptionColorID::plum, SelectOptionColorID::gray };

// The automatic colour of a 0-based position (negative positions count as 0).
SelectOptionColorID selectOptionAutoColor(qsizetype position);
// "Gray", "Peach", "Yellow", ...
QString selectOptionColorName(SelectOptionColorID color);
// Every option without a colour gets the colour of its position; order, ids and labels stay.
QList<SelectOption> assigningAutomaticColors(QList<SelectOption> options);
// The label trimmed ("Option" when that is empty), cut to its first 12 characters.
QString selectOptionPreviewText(const QString& label);

} // namespace zavovoz
