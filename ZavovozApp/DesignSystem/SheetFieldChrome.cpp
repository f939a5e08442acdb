#include "DesignSystem/SheetFieldChrome.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/FocusResignationMonitor.h"
#include "DesignSystem/HoverAnimation.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace zavovoz {

namespace {

constexpr qreal focusedBorderWidth = 1.5;
constexpr qreal borderWidth = 1;

void applyInputPalette(QWidget* input)
{
    QPalette palette = input->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, DesignTokens::textPrimary.resolved());
    palette.setColor(QPalette::PlaceholderText, DesignTokens::textTertiary.resolved());
    palette.setColor(QPalette::Highlight, DesignTokens::blueMedium.resolved());
    palette.setColor(QPalette::HighlightedText, DesignTokens::textPrimary.resolved());
    // The chrome draws itself at the disabled opacity; the text follows it.
    palette.setColor(QPalette::Disabled, QPalette::Text,
        DesignTokens::textPrimary.withOpacity(DesignTokens::disabledOpacity).resolved());
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText,
        DesignTokens::textTertiary.withOpacity(DesignTokens::disabledOpacity).resolved());
    input->setPalette(palette);
}

} // namespace

SheetFieldChrome::SheetFieldChrome(FillShape shape, HoverBorder hoverBorder, FocusBorder focusBorder, QWidget* parent)
    : QWidget(parent)
    , shape_(shape)
    , hoverBorder_(hoverBorder)
    , focusBorder_(focusBorder)
    , fill_(DesignTokens::appBackground)
    , row_(new QHBoxLayout(this))
    , hover_(new HoverAnimation(this, HoverAnimation::Turns::withPointer))
{
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(4);
    setAttribute(Qt::WA_Hover);
    new FocusResignationMonitor(this);
    connect(qApp, &QApplication::focusChanged, this, qOverload<>(&QWidget::update));
    Appearance::repaintOnChange(this);
}

bool SheetFieldChrome::isHovered() const { return hover_->isOn(); }

void SheetFieldChrome::setHoverArea(QWidget* area) { hover_->followPointerOver(area); }

bool SheetFieldChrome::isAnimating() const { return hover_->isRunning(); }

bool SheetFieldChrome::isFocused() const
{
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == this || isAncestorOf(focused));
}

void SheetFieldChrome::setFocusBorder(FocusBorder border)
{
    focusBorder_ = border;
    update();
}

void SheetFieldChrome::setFill(ColorToken fill)
{
    fill_ = fill;
    update();
}

QColor SheetFieldChrome::currentBorderColor() const
{
    if (focusBorder_ == FocusBorder::blue && isFocused())
        return DesignTokens::blue.resolved();
    if (hoverBorder_ == HoverBorder::strong)
        return mixColors(DesignTokens::border.resolved(), DesignTokens::borderStrong.resolved(), hover_->progress());
    return DesignTokens::border.resolved();
}

qreal SheetFieldChrome::currentBorderWidth() const
{
    return focusBorder_ == FocusBorder::blue && isFocused() ? focusedBorderWidth : borderWidth;
}

void SheetFieldChrome::styleTextInput(QWidget* input)
{
    if (auto* line = qobject_cast<QLineEdit*>(input)) {
        line->setFrame(false);
    } else if (auto* area = qobject_cast<QAbstractScrollArea*>(input)) {
        area->setFrameShape(QFrame::NoFrame);
        area->viewport()->setAutoFillBackground(false);
    }
    input->setAutoFillBackground(false);
    input->setFont(DesignTokens::inputFont.font());
    applyInputPalette(input);
    connect(&Appearance::instance(), &Appearance::changed, input, [input] { applyInputPalette(input); });
}

void SheetFieldChrome::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(DesignTokens::disabledOpacity);
    const QRectF bounds(rect());
    const qreal radius = DesignTokens::cornerRadius;
    if (shape_ == FillShape::rounded) {
        QPainterPath body;
        body.addRoundedRect(bounds, radius, radius);
        painter.fillPath(body, fill_.resolved());
    } else {
        painter.fillRect(bounds, fill_.resolved());
    }
    const qreal width = currentBorderWidth();
    const qreal inset = width / 2;
    painter.setPen(QPen(currentBorderColor(), width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius, radius);
}

} // namespace zavovoz
