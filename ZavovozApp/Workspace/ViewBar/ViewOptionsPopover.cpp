#include "Workspace/ViewBar/ViewOptionsPopover.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetIconTile.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/KitShapes.h"
#include "Workspace/ViewBar/ViewTypeLook.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zavovoz {

ViewOptionsPopover::ViewOptionsPopover(QWidget* parent)
    : ViewBarPopover(parent)
    , m_rows(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("view-options-popover"));
    setFixedWidth(popoverWidth);
    m_rows->setContentsMargins(4, 4, 4, 4);
    m_rows->setSpacing(2);
    m_rows->setAlignment(Qt::AlignTop | Qt::AlignLeft);
}

void ViewOptionsPopover::addRow(QWidget* row)
{
    row->setParent(this);
    row->setFixedWidth(popoverWidth - 8);
    m_rows->addWidget(row);
}

ViewCreationOptionRow::ViewCreationOptionRow(SheetViewType type, QWidget* parent)
    : HoverButton(parent)
    , m_type(type)
{
    const ViewTypeLook look = ViewTypeLook::of(type);
    setObjectName(QStringLiteral("add-view-") + rawValue(type));
    setText(look.title);
    setToolTip(look.tooltip());
    setAccessibleName(look.title);
    setAccessibleDescription(look.description);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(46);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    auto* tile
        = new SheetIconTile(look.systemImage, QString(), look.tint, DesignTokens::secondaryBackground, 34, 6, this);
    tile->setFixedSize(34, 34);
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(tile);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* title = new SheetLabel(look.title, FontToken { 12, QFont::Normal }, DesignTokens::textPrimary, this);
    auto* note = new SheetLabel(look.description, FontToken { 12, QFont::Medium }, DesignTokens::textTertiary, this);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    note->setAttribute(Qt::WA_TransparentForMouseEvents);
    lines->addWidget(title);
    lines->addWidget(note);
    row->addLayout(lines);
    row->addStretch(1);
    Appearance::repaintOnChange(this);
}

QSize ViewCreationOptionRow::sizeHint() const { return { ViewOptionsPopover::popoverWidth - 8, 50 }; }

void ViewCreationOptionRow::paintEvent(QPaintEvent*) { paintRoundedHoverFill(DesignTokens::cornerRadius); }

// The hover fill's rounded rectangle is the row's click shape: its cut corners take no click.
bool ViewCreationOptionRow::hitButton(const QPoint& pos) const
{
    return KitShapes::roundedRectHolds(rect(), DesignTokens::cornerRadius, pos);
}

} // namespace zavovoz
