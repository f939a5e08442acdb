#include "AppServices/Updates/UpdateTitlebarButton.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SymbolTable.h"

#include <QPainter>
#include <QPainterPath>

namespace zavovoz {

namespace {

constexpr qreal horizontalPadding = 8;
constexpr qreal cornerRadius = 4;
constexpr qreal borderWidth = 0.5;
constexpr qreal symbolSize = 13;
constexpr qreal symbolSpacing = 4;
const QString symbolName = QStringLiteral("arrow.down.circle.fill");

QPainterPath body(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    return path;
}

} // namespace

UpdateTitlebarButton::UpdateTitlebarButton(qreal height, QWidget* parent)
    : HoverButton(parent, HoverTurns::withPointerWhileEnabled)
    , m_height(height)
{
    setObjectName(QLatin1String(objectNameText));
    setText(QStringLiteral("Update"));
    setAccessibleName(QStringLiteral("Update Zavovoz"));
    setFont(FontToken { 12, QFont::Normal }.font());
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    // Its ideal width, never stretched.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(qCeil(height));
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
    Appearance::repaintOnChange(this);
}

qreal UpdateTitlebarButton::fillOpacity() const
{
    if (isDown())
        return 0.82;
    return 1.0 - (1.0 - 0.94) * hoverProgress();
}

qreal UpdateTitlebarButton::borderOpacity() const { return 0.14 + (0.22 - 0.14) * hoverProgress(); }

QSize UpdateTitlebarButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal width = symbolSize + symbolSpacing + metrics.horizontalAdvance(text()) + 2 * horizontalPadding;
    return { qCeil(width), qCeil(m_height) };
}

void UpdateTitlebarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : DesignTokens::disabledOpacity);
    const QRectF bounds = QRectF(rect());
    painter.fillPath(body(bounds), DesignTokens::blue.withOpacity(fillOpacity()).resolved());
    const qreal inset = borderWidth / 2;
    painter.setPen(QPen(DesignTokens::white.withOpacity(borderOpacity()).resolved(), borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(body(bounds.adjusted(inset, inset, -inset, -inset)));

    const QColor label = DesignTokens::white.resolved();
    const QFontMetricsF metrics(font());
    const qreal textWidth = metrics.horizontalAdvance(text());
    qreal x = bounds.center().x() - (symbolSize + symbolSpacing + textWidth) / 2;
    SymbolTable::paint(painter, QRectF(x, bounds.top(), symbolSize, bounds.height()), symbolName, label, symbolSize);
    x += symbolSize + symbolSpacing;
    painter.setPen(label);
    painter.setFont(font());
    painter.drawText(QRectF(x, bounds.top(), textWidth + 1, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

bool UpdateTitlebarButton::hitButton(const QPoint& pos) const
{
    return body(QRectF(rect())).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

} // namespace zavovoz
