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

namespace {

// The lines as they show: line breaks inside a line as spaces, the last one elided.
QStringList shownLineList(const QString& text, const QFont& font, qreal width, int maximumLines)
{
    QStringList lines = galleryWrappedLines(text, font, width, maximumLines);
    const QFontMetricsF metrics(font);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        line.replace(QChar::LineSeparator, QLatin1Char(' '));
        if (i == lines.size() - 1)
            line = metrics.elidedText(line.trimmed(), Qt::ElideRight, width);
        lines[i] = line.trimmed();
    }
    return lines;
}

} // namespace

QString GalleryCardText::shownLines(const QString& text, const QFont& font, qreal width, int maximumLines)
{
    return shownLineList(text, font, width, maximumLines).join(QLatin1Char('\n'));
}

void GalleryCardText::draw(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
    const QColor& color, int maximumLines)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    qreal top = rect.top();
    for (const QString& line : shownLineList(text, font, rect.width(), maximumLines)) {
        painter.drawText(
            QRectF(rect.left(), top, rect.width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        top += metrics.lineSpacing();
    }
}

} // namespace zavovoz
