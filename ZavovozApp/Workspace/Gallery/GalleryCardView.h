#pragma once
// One gallery card: the cover text block (when the card has a cover value), the title and the
// field lines, on a rounded card that takes the hover fill and a stronger outline under the
// pointer. The card grid measures and draws its cards through this, so that a gallery of any
// size makes no widget per card. Main thread (fonts and colours).

#include "Store/Views/GalleryViewState.h"

#include <QRectF>

class QPainter;

namespace zavovoz {

class GalleryCardView {
public:
    GalleryCardView() = delete;

    static constexpr qreal padding = 12;
    static constexpr qreal coverMinimumHeight = 74;
    static constexpr int coverLineLimit = 3;
    static constexpr int titleLineLimit = 2;

    static qreal height(const GalleryCard& card, bool showsFieldNames, qreal width);
    // Where the cover block lies in a card of `width` at the origin; empty without a cover.
    static QRectF coverRect(const GalleryCard& card, qreal width);
    enum class Hover { off, on };
    static void draw(QPainter& painter, const QRectF& rect, const GalleryCard& card, bool showsFieldNames, Hover hover);
};

} // namespace zavovoz
