#pragma once
// One field line of a gallery card: the field's name (when names are shown) over its value of
// at most two lines. Measured and drawn by the card; main thread.

#include "Store/Views/GalleryViewState.h"

#include <QRectF>

class QPainter;

namespace zavovoz {

class GalleryFieldRow {
public:
    GalleryFieldRow() = delete;

    static constexpr int valueLineLimit = 2;

    static qreal height(const GalleryCardField& field, bool showsFieldNames, qreal width);
    // Draws from the top of `rect`, as high as height() says.
    static void draw(QPainter& painter, const QRectF& rect, const GalleryCardField& field, bool showsFieldNames);
};

} // namespace zavovoz
