#include "DesignSystem/SheetButton.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HoverAnimation.h"
#include "DesignSystem/SymbolTable.h"

#include <QPainter>
#include <QPainterPath>

namespace zavovoz {

namespace {

QPainterPath roundedBody(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, DesignTokens::cornerRadius, DesignTokens::cornerRadius);
    return path;
}

} // namespace

SheetButton::SheetButton(SheetButtonVariant variant, const QString& text, QWidget* parent)
    : HoverButton(parent, HoverTurns::withPointerWhileEnabled)
    , variant_(variant)
    , metrics_(SheetButtonStyle::metrics(variant))
    , press_(new HoverAnimation(this))
{
    setText(text);
    setFont(metrics_.font.font());
    // Like the platform's buttons, a click does not take the keyboard focus from a field.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    if (metrics_.fixedWidth) {
        setFixedWidth(qRound(*metrics_.fixedWidth));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    setMinimumHeight(qRound(metrics_.minimumHeight));
    connect(this, &QAbstractButton::pressed, this, [this] { press_->setOn(showsPress_); });
    connect(this, &QAbstractButton::released, this, [this] { press_->setOn(false); });
    Appearance::repaintOnChange(this);
}

SheetButton* SheetButton::inputAccessory(const QString& systemImage, const QString& accessibilityLabel, QWidget* parent)
{
    auto* button = new SheetButton(SheetButtonVariant::inputAccessory, {}, parent);
    button->setSymbol(systemImage);
    button->setAccessibleName(accessibilityLabel);
    button->setToolTip(accessibilityLabel);
    return button;
}

void SheetButton::setSymbol(const QString& systemImage)
{
    symbol_ = systemImage;
    updateGeometry();
    update();
}

void SheetButton::setSymbolTrailing(bool trailing)
{
    symbolTrailing_ = trailing;
    update();
}

void SheetButton::setSymbolSpacing(qreal spacing)
{
    symbolSpacing_ = spacing;
    updateGeometry();
    update();
}

void SheetButton::setSymbolSize(qreal points)
{
    metrics_.symbolSize = points;
    updateGeometry();
    update();
}

void SheetButton::setHoverFromOwner(bool hovered)
{
    setHoverTurns(HoverTurns::byOwner);
    setHovered(hovered);
}

void SheetButton::setShowsPress(bool shows)
{
    showsPress_ = shows;
    press_->setOn(shows && isDown());
}

bool SheetButton::isAnimating() const { return isHoverAnimating() || press_->isRunning(); }

QColor SheetButton::currentFill() const
{
    using H = SheetButtonHover;
    using P = SheetButtonPress;
    const auto rest = SheetButtonStyle::colors(variant_, H::off, P::off).fill.resolved();
    const auto hovered = SheetButtonStyle::colors(variant_, H::on, P::off).fill.resolved();
    const auto pressed = SheetButtonStyle::colors(variant_, H::off, P::on).fill.resolved();
    return mixColors(mixColors(rest, hovered, hoverProgress()), pressed, press_->progress());
}

QColor SheetButton::currentBorder() const
{
    const auto rest = SheetButtonStyle::colors(variant_, SheetButtonHover::off, SheetButtonPress::off).border;
    const auto hovered = SheetButtonStyle::colors(variant_, SheetButtonHover::on, SheetButtonPress::off).border;
    return mixColors(rest.resolved(), hovered.resolved(), hoverProgress());
}

QColor SheetButton::currentLabel() const
{
    using H = SheetButtonHover;
    using P = SheetButtonPress;
    const auto rest = SheetButtonStyle::colors(variant_, H::off, P::off).label.resolved();
    const auto active = SheetButtonStyle::colors(variant_, H::on, P::off).label.resolved();
    return mixColors(rest, active, qMax(hoverProgress(), press_->progress()));
}

QSize SheetButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    qreal labelWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    if (!symbol_.isEmpty())
        labelWidth += metrics_.symbolSize * 1.25 + (text().isEmpty() ? 0 : symbolSpacing_);
    const qreal width = metrics_.fixedWidth.value_or(labelWidth + 2 * metrics_.horizontalPadding);
    const qreal height = qMax(metrics_.minimumHeight, metrics.height());
    return { qCeil(width), qCeil(height) };
}

QSize SheetButton::minimumSizeHint() const { return sizeHint(); }

void SheetButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(DesignTokens::disabledOpacity);

    const QPainterPath body = roundedBody(bodyRect());
    painter.fillPath(body, currentFill());
    if (metrics_.borderWidth > 0) {
        const qreal inset = metrics_.borderWidth / 2;
        QPen pen(currentBorder(), metrics_.borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedBody(bodyRect().adjusted(inset, inset, -inset, -inset)));
    }

    const QColor label = currentLabel();
    const QFontMetricsF metrics(font());
    const qreal symbolWidth = symbol_.isEmpty() ? 0 : metrics_.symbolSize * 1.25;
    const qreal gap = (!symbol_.isEmpty() && !text().isEmpty()) ? symbolSpacing_ : 0;
    const qreal textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    const QRectF content = bodyRect().adjusted(metrics_.horizontalPadding, 0, -metrics_.horizontalPadding, 0);
    qreal x = content.center().x() - (symbolWidth + gap + textWidth) / 2;
    const auto paintSymbol = [&] {
        SymbolTable::paint(
            painter, QRectF(x, content.top(), symbolWidth, content.height()), symbol_, label, metrics_.symbolSize);
        x += symbolWidth + gap;
    };
    if (!symbol_.isEmpty() && !symbolTrailing_)
        paintSymbol();
    if (!text().isEmpty()) {
        painter.setPen(label);
        painter.setFont(font());
        const qreal room = content.right() - x - (symbolTrailing_ ? symbolWidth + gap : 0);
        const QRectF textRect(x, content.top(), qMin(textWidth, room), content.height());
        painter.drawText(
            textRect, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(text(), Qt::ElideRight, textRect.width()));
        x += textRect.width() + gap;
    }
    if (!symbol_.isEmpty() && symbolTrailing_)
        paintSymbol();
}

bool SheetButton::hitButton(const QPoint& pos) const
{
    return roundedBody(bodyRect()).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

QRectF SheetButton::bodyRect() const { return QRectF(rect()); }

} // namespace zavovoz
