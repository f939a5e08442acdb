#pragma once
// The gallery's adaptive columns: as many as fit at the minimum width with the spacing
// between them, each then as wide as the space allows up to the maximum, from the leading
// edge. A value; copy freely, any thread.

namespace zavovoz {

struct GalleryGridColumns {
    double minimumWidth = 260;
    double maximumWidth = 340;
    double spacing = 12;

    // At least one.
    int count(double available) const;
    double width(double available) const;
    // The left edge of column `column`, from 0.
    double left(int column, double available) const;
};

} // namespace zavovoz
