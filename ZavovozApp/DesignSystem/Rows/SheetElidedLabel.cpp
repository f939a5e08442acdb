#include "DesignSystem/Rows/SheetElidedLabel.h"

#include "DesignSystem/Appearance.h"

#include <QPainter>

namespace zavovoz {

SheetElidedLabel::SheetElidedLabel(const QString& text, FontToken font, ColorToken color, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
{
    setFont(font.font());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
    Appearance::repaintOnChange(this);
}

void SheetElidedLabel::setText(const QString& text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void SheetElidedLabel::setColor(ColorToken color)
{
    m_color = color;
    update();
}

QString SheetElidedLabel::shownText() const { return fontMetrics().elidedText(m_text, Qt::ElideRight, width()); }

QSize SheetElidedLabel::sizeHint() const
{
    return { fontMetrics().horizontalAdvance(m_text) + 1, fontMetrics().height() };
}

QSize SheetElidedLabel::minimumSizeHint() const { return { 0, fontMetrics().height() }; }

void SheetElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(m_color.resolved());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace zavovoz
