#include "Workspace/Gallery/GalleryCardText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace zavovoz {

namespace {

// The text broken into lines at `width`, at most `maximumLines` of them; the last one holds
// the rest of the text when it did not fit.
QStringList galleryWrappedLines(const QString& text, const QFont& font, qreal width, int maximumLines)
{
    QStringList lines;
    if (text.isEmpty() || width <= 0)
        return { QString() };
    QString flat = text;
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flat, font);
    layout.beginLayout();
    while (lines.size() < maximumLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maximumLines - 1) {
            lines.append(flat.mid(line.textStart()));
            break;
        }
        lines.append(flat.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

} // namespace

int GalleryCardText::lineCount(const QString& text, const QFont& font, qreal width, int maximumLines)
{
    return int(galleryWrappedLines(text, font, width, maximumLines).size());
}

qreal GalleryCardText::height(const QString& text, const QFont& font, qreal width, int maximumLines)
{
    return lineCount(text, font, width, maximumLines) * QFontMetricsF(font).lineSpacing();
}

void GalleryCardText::draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
    const QColor& color, int maximumLines)
{
    const QStringList lines = galleryWrappedLines(text, font, rect.width(), maximumLines);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    qreal top = rect.top();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        line.replace(QChar::LineSeparator, QLatin1Char(' '));
        if (i == lines.size() - 1)
            line = metrics.elidedText(line.trimmed(), Qt::ElideRight, rect.width());
        painter.drawText(QRectF(rect.left(), top, rect.width(), metrics.lineSpacing()),
            Qt::AlignLeft | Qt::AlignVCenter, line.trimmed());
        top += metrics.lineSpacing();
    }
}

} // namespace zavovoz
