#include "Workspace/ViewBar/ViewBarChips.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/NextTurn.h"
#include "DesignSystem/SymbolTable.h"
#include "Workspace/ViewBar/ViewTypeLook.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace zavovoz {

namespace {

constexpr int chipHeight = 28;
constexpr qreal contentSpacing = 4;
const FontToken chipFont { 12, QFont::Normal };

QPainterPath chipShape(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, DesignTokens::cornerRadius, DesignTokens::cornerRadius);
    return path;
}

// Selected fill when active, else the hover fill at the hover's share.
void paintChipFill(QPainter& painter, const QRectF& rect, bool active, qreal hover)
{
    QColor fill = DesignTokens::pressedFill.resolved();
    if (!active)
        fill = mixColors(QColor(Qt::transparent), DesignTokens::hoverFill.resolved(), hover);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(chipShape(rect));
}

qreal symbolBox(qreal glyph) { return glyph + 2; }

} // namespace

// --- ViewBarChip ---

ViewBarChip::ViewBarChip(Kind kind, const QString& title, const QString& systemImage, QWidget* parent)
    : HoverButton(parent, HoverTurns::byOwner)
    , m_kind(kind)
    , m_systemImage(systemImage)
{
    setText(title);
    setFont(chipFont.font());
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    Appearance::repaintOnChange(this);
    connect(this, &QAbstractButton::toggled, this, [this] { update(); });
}

void ViewBarChip::setSystemImage(const QString& systemImage)
{
    if (m_systemImage == systemImage)
        return;
    m_systemImage = systemImage;
    update();
}

void ViewBarChip::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    update();
}

QSize ViewBarChip::sizeHint() const
{
    const qreal padding = m_kind == Kind::menu ? 12 : 8;
    const qreal glyph = m_kind == Kind::menu ? 10 : 12;
    qreal width = 2 * padding + fontMetrics().horizontalAdvance(text());
    if (!m_systemImage.isEmpty())
        width += contentSpacing + symbolBox(glyph);
    return { qCeil(width), chipHeight };
}

void ViewBarChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0, (height() - chipHeight) / 2.0, width(), chipHeight);
    // Only the menu chip eases its hover.
    const qreal hover = m_kind == Kind::menu ? hoverProgress() : (isHovered() ? 1.0 : 0.0);
    paintChipFill(painter, body, m_active, hover);

    const QColor ink = DesignTokens::textPrimary.resolved();
    const qreal padding = m_kind == Kind::menu ? 12 : 8;
    const qreal glyph = m_kind == Kind::menu ? 10 : 12;
    const qreal textWidth = fontMetrics().horizontalAdvance(text());
    painter.setFont(font());
    painter.setPen(ink);
    qreal x = padding;
    if (m_kind == Kind::control && !m_systemImage.isEmpty()) {
        SymbolTable::paint(painter, QRectF(x, body.top(), symbolBox(glyph), body.height()), m_systemImage, ink, glyph);
        x += symbolBox(glyph) + contentSpacing;
    }
    painter.setPen(ink);
    painter.drawText(QRectF(x, body.top(), textWidth + 1, body.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    x += textWidth;
    if (m_kind == Kind::menu && !m_systemImage.isEmpty()) {
        x += contentSpacing;
        SymbolTable::paint(painter, QRectF(x, body.top(), symbolBox(glyph), body.height()), m_systemImage, ink, glyph);
    }
}

bool ViewBarChip::hitButton(const QPoint& pos) const
{
    return chipShape(QRectF(0, (height() - chipHeight) / 2.0, width(), chipHeight)).contains(pos);
}

void ViewBarChip::enterEvent(QEnterEvent* event)
{
    HoverButton::enterEvent(event);
    emit pointerInside(true);
}

void ViewBarChip::leaveEvent(QEvent* event)
{
    HoverButton::leaveEvent(event);
    emit pointerInside(false);
}

// --- ViewTabChip ---

ViewTabChip::ViewTabChip(const SheetView& view, bool isSelected, qreal maxTitleWidth, QWidget* parent)
    : HoverButton(parent)
    , m_view(view)
    , m_selected(isSelected)
    , m_maxTitleWidth(maxTitleWidth)
{
    setText(view.name);
    setFont(chipFont.font());
    setToolTip(view.name);
    setAccessibleName(view.name);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    Appearance::repaintOnChange(this);
}

QString ViewTabChip::shownTitle() const
{
    return fontMetrics().elidedText(m_view.name, Qt::ElideRight, qFloor(m_maxTitleWidth));
}

QSize ViewTabChip::sizeHint() const
{
    const qreal title = std::min<qreal>(fontMetrics().horizontalAdvance(shownTitle()), m_maxTitleWidth);
    return { qCeil(12 + symbolBox(11) + contentSpacing + title + 12), chipHeight };
}

void ViewTabChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0, (height() - chipHeight) / 2.0, width(), chipHeight);
    paintChipFill(painter, body, m_selected, hoverProgress());
    const ViewTypeLook look = ViewTypeLook::of(m_view.type);
    SymbolTable::paint(
        painter, QRectF(12, body.top(), symbolBox(11), body.height()), look.systemImage, look.tint.resolved(), 11);
    painter.setFont(font());
    painter.setPen(DesignTokens::textPrimary.resolved());
    const qreal x = 12 + symbolBox(11) + contentSpacing;
    painter.drawText(QRectF(x, body.top(), std::max<qreal>(width() - x - 12, 0) + 1, body.height()),
        Qt::AlignLeft | Qt::AlignVCenter, shownTitle());
}

void ViewTabChip::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is built per request so that it always reads the view as the tab shows it.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("view-tab-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* rename = menu->addAction(QStringLiteral("Rename view"));
    QAction* remove = menu->addAction(QStringLiteral("Delete view"));
    remove->setEnabled(!m_view.isDefault);
    // The bar may rebuild its tabs, and so delete this one, from what the item starts.
    NextTurn::onTriggered(rename, this, [this] { emit renameRequested(); });
    NextTurn::onTriggered(remove, this, [this] { emit deleteRequested(); });
    menu->popup(event->globalPos());
    event->accept();
}

} // namespace zavovoz
