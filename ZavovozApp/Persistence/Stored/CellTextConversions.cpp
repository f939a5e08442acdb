#include "Persistence/Stored/CellTextConversions.h"

#include "Model/ViewRowRules.h"
#include "Support/TextServices.h"

namespace zavovoz {

std::optional<DateMillisecondRange> CellTextConversions::dateMillisecondRange(QStringView text)
{
    // The cell parser trims; a text with white space around it names no date here.
    if (text.isEmpty() || TextServices::trimmed(text).size() != text.size())
        return std::nullopt;
    const std::optional<ViewDayRange> range = ViewRowRules::filterDayRange(text);
    if (!range)
        return std::nullopt;
    return DateMillisecondRange { range->start, range->end };
}

} // namespace zavovoz
