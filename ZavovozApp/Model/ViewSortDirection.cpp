/*
 * Maps the two sort directions to stored names and display titles. rawValue and the lookup must
 * keep the same spellings, or rules already saved stop loading.
 */
#include "Model/ViewSortDirection.h"

namespace zavovoz {

QString rawValue(ViewSortDirection direction)
{
    return direction == ViewSortDirection::ascending ? QStringLiteral("ascending") : QStringLiteral("descending");
}

std::optional<ViewSortDirection> viewSortDirectionFromRawValue(QStringView raw)
{
    if (raw == u"ascending")
        return ViewSortDirection::ascending;
    if (raw == u"descending")
        return ViewSortDirection::descending;
    return std::nullopt;
}

QString title(ViewSortDirection direction)
{
    return direction == ViewSortDirection::ascending ? QStringLiteral("Ascending") : QStringLiteral("Descending");
}

const QList<ViewSortDirection>& allViewSortDirections()
{
    // Built on first use and shared by later callers, so the returned reference stays valid.
    static const QList<ViewSortDirection> all = { ViewSortDirection::ascending, ViewSortDirection::descending };
    return all;
}

} // namespace zavovoz
