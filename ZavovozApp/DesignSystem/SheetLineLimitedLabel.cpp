#include "DesignSystem/SheetLineLimitedLabel.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/LineLimitedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace zavovoz {

SheetLineLimitedLabel::SheetLineLimitedLabel(FontToken font, ColorToken color, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    setFont(font.font());
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    Appearance::repaintOnChange(this);
}

void SheetLineLimitedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void SheetLineLimitedLabel::setLineLimit(int lines)
{
    m_lineLimit = std::max(1, lines);
    updateGeometry();
    update();
}

void SheetLineLimitedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

QStringList SheetLineLimitedLabel::shownLines() const
{
    return LineLimitedText::shownLines(m_text, font(), width(), m_lineLimit);
}

int SheetLineLimitedLabel::heightForWidth(int width) const
{
    const qsizetype lines = LineLimitedText::shownLines(m_text, font(), width, m_lineLimit).size();
    return int(std::ceil(QFontMetricsF(font()).lineSpacing() * qreal(lines)));
}

QSize SheetLineLimitedLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return { int(std::ceil(metrics.horizontalAdvance(m_text))) + 1, int(std::ceil(metrics.lineSpacing())) };
}

QSize SheetLineLimitedLabel::minimumSizeHint() const
{
    return { 0, int(std::ceil(QFontMetricsF(font()).lineSpacing())) };
}

void SheetLineLimitedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_color.resolved());
    const qreal lineHeight = QFontMetricsF(font()).lineSpacing();
    qreal top = 0;
    for (const QString& line : shownLines()) {
        painter.drawText(QRectF(0, top, width(), lineHeight), m_alignment | Qt::AlignVCenter, line);
        top += lineHeight;
    }
}

} // namespace zavovoz
