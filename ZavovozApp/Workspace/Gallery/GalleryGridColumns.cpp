#include "Workspace/Gallery/GalleryGridColumns.h"

#include <algorithm>
#include <cmath>

namespace zavovoz {

int GalleryGridColumns::count(double available) const
{
    return std::max(1, int(std::floor((available + spacing) / (minimumWidth + spacing))));
}

double GalleryGridColumns::width(double available) const
{
    const int columns = count(available);
    const double shared = (available - spacing * (columns - 1)) / columns;
    return std::clamp(shared, 0.0, maximumWidth);
}

double GalleryGridColumns::left(int column, double available) const { return column * (width(available) + spacing); }

} // namespace zavovoz
