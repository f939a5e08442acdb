#include "AutomationEditor/ActionTestResponseHeader.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace zavovoz {

ActionTestResponseHeader::ActionTestResponseHeader(bool isExpanded, bool isHovered, const QString& statusWord,
    ColorToken statusColor, std::function<void(bool)> hovered, QWidget* parent)
    : HoverButton(parent)
    , m_hovered(std::move(hovered))
    , m_status(new SheetLabel(statusWord, DesignTokens::captionFont, statusColor))
{
    // A header rebuilt under the pointer starts filled, as the one it replaced was.
    setHovered(isHovered);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(QStringLiteral("Response ") + statusWord);
    setAccessibleDescription(
        isExpanded ? QStringLiteral("Closes the response section") : QStringLiteral("Opens the response section"));
    auto* chevron
        = new SafeSymbol(isExpanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), QString());
    chevron->setColor(DesignTokens::textTertiary);
    chevron->setGlyphSize(12);
    chevron->setFixedSize(12, 16);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(8);
    row->addWidget(chevron);
    row->addWidget(new SheetLabel(QStringLiteral("Response"), DesignTokens::captionFont, DesignTokens::textPrimary));
    row->addWidget(m_status);
    row->addStretch(1);
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    Appearance::repaintOnChange(this);
}

void ActionTestResponseHeader::paintEvent(QPaintEvent*)
{
    if (hoverProgress() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(hoverProgress());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(shape, DesignTokens::hoverFill.resolved());
}

void ActionTestResponseHeader::enterEvent(QEnterEvent* event)
{
    HoverButton::enterEvent(event);
    if (m_hovered)
        m_hovered(true);
}

void ActionTestResponseHeader::leaveEvent(QEvent* event)
{
    HoverButton::leaveEvent(event);
    if (m_hovered)
        m_hovered(false);
}

} // namespace zavovoz
