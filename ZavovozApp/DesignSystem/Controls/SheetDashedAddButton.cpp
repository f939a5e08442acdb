#include "DesignSystem/Controls/SheetDashedAddButton.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Surfaces/KitShapes.h"
#include "DesignSystem/SymbolTable.h"

#include <QPainter>

namespace zavovoz {

namespace {
constexpr qreal radius = 8;
constexpr qreal lineWidth = 1.5;
constexpr qreal symbolGap = 6;
} // namespace

SheetDashedAddButton::SheetDashedAddButton(const QString& title, FontToken font, QWidget* parent)
    : HoverButton(parent)
    , m_font(font)
{
    setText(title);
    setToolTip(title);
    setAccessibleName(title);
    setFont(font.font());
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(76);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Appearance::repaintOnChange(this);
}

QSize SheetDashedAddButton::sizeHint() const
{
    return { qCeil(fontMetrics().horizontalAdvance(text()) + m_font.size + symbolGap + 32), 76 };
}

void SheetDashedAddButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF box(rect());
    const QColor fill = hoverFill();
    KitShapes::fillAndStroke(painter, box, radius, fill, std::nullopt);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(DesignTokens::border.resolved(), lineWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths are in units of the pen width: 5 points drawn, 4 left out.
    pen.setDashPattern({ 5 / lineWidth, 4 / lineWidth });
    pen.setDashOffset(0);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    const qreal inset = lineWidth / 2;
    painter.drawPath(KitShapes::roundedRect(box.adjusted(inset, inset, -inset, -inset), radius - inset));

    const QColor label = DesignTokens::plum.resolved();
    const qreal symbolWidth = m_font.size * 1.25;
    const qreal textWidth = fontMetrics().horizontalAdvance(text());
    qreal x = box.center().x() - (symbolWidth + symbolGap + textWidth) / 2;
    SymbolTable::paint(painter, QRectF(x, box.top(), symbolWidth, box.height()), u"plus", label, m_font.size);
    x += symbolWidth + symbolGap;
    painter.setPen(label);
    painter.setFont(font());
    painter.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
        fontMetrics().elidedText(text(), Qt::ElideRight, qRound(box.right() - x)));
}

bool SheetDashedAddButton::hitButton(const QPoint& pos) const
{
    return KitShapes::roundedRectHolds(rect(), radius, pos);
}

} // namespace zavovoz
