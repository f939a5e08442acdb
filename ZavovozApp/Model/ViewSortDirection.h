#pragma once
// The direction of a view sort rule. Stored by raw name. Pure, any thread.

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

enum class ViewSortDirection { ascending, descending };

// "ascending" or "descending".
QString rawValue(ViewSortDirection direction);
// Exact, case-sensitive lookup of a raw name; none for any other text.
std::optional<ViewSortDirection> viewSortDirectionFromRawValue(QStringView raw);
// "Ascending" or "Descending".
QString title(ViewSortDirection direction);
// Both cases, ascending first.
const QList<ViewSortDirection>& allViewSortDirections();

} // namespace zavovoz
