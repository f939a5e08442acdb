#include "Workspace/Gallery/GalleryCardText.h"

#include "DesignSystem/LineLimitedText.h"

#include <QFontMetricsF>
#include <QPainter>

namespace zavovoz {

int GalleryCardText::lineCount(const QString& text, const QFont& font, qreal width, int maximumLines)
{
    return int(LineLimitedText::shownLines(text, font, width, maximumLines).size());
}

qreal GalleryCardText::height(const QString& text, const QFont& font, qreal width, int maximumLines)
{
    return lineCount(text, font, width, maximumLines) * QFontMetricsF(font).lineSpacing();
}

void GalleryCardText::draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
    const QColor& color, int maximumLines)
{
    const QStringList lines = LineLimitedText::shownLines(text, font, rect.width(), maximumLines);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    qreal top = rect.top();
    for (const QString& line : lines) {
        painter.drawText(
            QRectF(rect.left(), top, rect.width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        top += metrics.lineSpacing();
    }
}

} // namespace zavovoz
