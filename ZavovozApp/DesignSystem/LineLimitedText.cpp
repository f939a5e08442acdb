#include "DesignSystem/LineLimitedText.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace zavovoz {

namespace {

// The text broken into lines at `width`, at most `maximumLines` of them; the last one holds
// the rest of the text when it did not fit.
QStringList wrappedLines(const QString& text, const QFont& font, qreal width, int maximumLines)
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

QStringList LineLimitedText::shownLines(const QString& text, const QFont& font, qreal width, int maximumLines)
{
    QStringList lines = wrappedLines(text, font, width, maximumLines);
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

} // namespace zavovoz
