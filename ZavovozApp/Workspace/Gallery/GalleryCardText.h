#pragma once
// Text of a gallery card laid out in a width with a line limit: how many lines it takes and
// drawing it with the last shown line cut short by an ellipsis. Main thread (fonts).

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace zavovoz {

class GalleryCardText {
public:
    GalleryCardText() = delete;

    // Lines the text takes at `width`, 1 to `maximumLines` (an empty text takes one line).
    static int lineCount(const QString& text, const QFont& font, qreal width, int maximumLines);
    static qreal height(const QString& text, const QFont& font, qreal width, int maximumLines);
    // Draws from the top left of `rect`.
    static void draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
        int maximumLines);
};

} // namespace zavovoz
