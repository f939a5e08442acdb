#include "Workspace/Pickers/SelectOptionColorMenu.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Surfaces/KitShapes.h"
#include "DesignSystem/Surfaces/SheetPopover.h"
#include "DesignSystem/Surfaces/SheetPopoverContainer.h"
#include "DesignSystem/SymbolTable.h"
#include "Workspace/Pickers/SelectOptionColors.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zavovoz {

namespace {

const FontToken paletteTileFont { 14, QFont::Medium };
constexpr qreal chevronSize = 11;
constexpr qreal tileCornerRadius = 16;
constexpr qreal minimumPreviewScale = 0.82;

// One colour of the palette: the preview text on the colour, a checkmark at the leading edge
// when it is the colour in use.
class SelectOptionPaletteTile : public QAbstractButton {
public:
    SelectOptionPaletteTile(SelectOptionColorID color, bool isSelected, const std::optional<QUuid>& fallbackID,
        const QString& label, const QString& previewText, QWidget* parent)
        : QAbstractButton(parent)
        , m_color(color)
        , m_isSelected(isSelected)
        , m_fill(DesignTokens::selectOptionChipColor(color, fallbackID, label))
        , m_previewText(previewText)
    {
        setFixedSize(SelectOptionColorPalettePopover::tileWidth, SelectOptionColorPalettePopover::tileHeight);
        setCursor(Qt::PointingHandCursor);
        setToolTip(selectOptionColorName(color));
        setAccessibleName(selectOptionColorName(color) + QStringLiteral(" option color"));
        setAccessibleDescription(previewText);
        setObjectName(QStringLiteral("select-option-palette-") + rawValue(color));
        Appearance::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(body, tileCornerRadius, tileCornerRadius);
        painter.fillPath(shape, m_fill.resolved());
        const ColorToken outline
            = m_isSelected ? DesignTokens::textPrimary.withOpacity(0.28) : DesignTokens::border.withOpacity(0.72);
        painter.setPen(QPen(outline.resolved(), 1));
        painter.drawPath(shape);

        const QColor ink = DesignTokens::textPrimary.resolved();
        const QRectF content = QRectF(rect()).adjusted(8, 0, -8, 0);
        if (m_isSelected) {
            SymbolTable::paint(painter,
                QRectF(content.left(), content.center().y() - chevronSize / 2, chevronSize, chevronSize), u"checkmark",
                ink, chevronSize);
        }
        // The text shrinks to 82 % before it is cut.
        QFont font = paletteTileFont.font();
        const qreal natural = QFontMetricsF(font).horizontalAdvance(m_previewText);
        if (natural > content.width() && natural > 0)
            font.setPointSizeF(font.pointSizeF() * std::max(minimumPreviewScale, content.width() / natural));
        painter.setFont(font);
        painter.setPen(ink);
        const QString shown = QFontMetricsF(font).elidedText(m_previewText, Qt::ElideRight, content.width());
        painter.drawText(content, Qt::AlignCenter, shown);
    }
    bool hitButton(const QPoint& pos) const override
    {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), tileCornerRadius, tileCornerRadius);
        return shape.contains(pos);
    }

private:
    SelectOptionColorID m_color;
    bool m_isSelected;
    ColorToken m_fill;
    QString m_previewText;
};

} // namespace

SelectOptionColorPalettePopover::SelectOptionColorPalettePopover(std::optional<SelectOptionColorID> selectedColorID,
    const std::optional<QUuid>& fallbackID, const QString& label, const QString& previewText,
    std::function<void(SelectOptionColorID)> onSelect, QWidget* parent)
    : QWidget(parent)
    , m_previewText(previewText)
{
    setObjectName(QStringLiteral("select-option-palette"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(columnSpacing);
    grid->setVerticalSpacing(rowSpacing);
    int index = 0;
    for (const SelectOptionColorID color : SelectOptionAutoColorOrder) {
        auto* tile = new SelectOptionPaletteTile(color, selectedColorID == color, fallbackID, label, previewText, this);
        connect(tile, &QAbstractButton::clicked, this, [onSelect, color] {
            if (onSelect)
                onSelect(color);
        });
        grid->addWidget(tile, index / 2, index % 2, Qt::AlignCenter);
        m_tiles.append(tile);
        ++index;
    }
}

SelectOptionColorMenu::SelectOptionColorMenu(std::optional<SelectOptionColorID> colorID,
    const std::optional<QUuid>& fallbackID, std::optional<SelectOptionColorID> fallbackColorID, const QString& label,
    QWidget* parent)
    : QAbstractButton(parent)
    , m_colorID(colorID)
    , m_fallbackID(fallbackID)
    , m_fallbackColorID(fallbackColorID)
    , m_label(label)
{
    setObjectName(QStringLiteral("select-option-color-menu"));
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Choose option color"));
    setAccessibleName(QStringLiteral("Option color"));
    Appearance::repaintOnChange(this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (isPalettePresented())
            closePalette();
        else
            openPalette();
    });
    updateAccessibility();
}

std::optional<SelectOptionColorID> SelectOptionColorMenu::effectiveColorID() const
{
    return m_colorID ? m_colorID : m_fallbackColorID;
}

void SelectOptionColorMenu::setColorID(std::optional<SelectOptionColorID> colorID)
{
    m_colorID = colorID;
    updateAccessibility();
    update();
}

void SelectOptionColorMenu::setFallbackColorID(std::optional<SelectOptionColorID> colorID)
{
    m_fallbackColorID = colorID;
    updateAccessibility();
    update();
}

void SelectOptionColorMenu::setLabel(const QString& label)
{
    m_label = label;
    update();
}

SelectOptionColorPalettePopover* SelectOptionColorMenu::palette() const
{
    return m_palette ? static_cast<SelectOptionColorPalettePopover*>(m_palette->container()->content()) : nullptr;
}

void SelectOptionColorMenu::openPalette()
{
    closePalette();
    QPointer<SelectOptionColorMenu> menu(this);
    auto* content = new SelectOptionColorPalettePopover(
        effectiveColorID(), m_fallbackID, m_label, selectOptionPreviewText(m_label), [menu](SelectOptionColorID color) {
            if (!menu)
                return;
            menu->setColorID(color);
            menu->closePalette();
            emit menu->colorChosen(color);
        });
    auto* popover
        = new SheetPopover(new SheetPopoverContainer(SelectOptionColorPalettePopover::popoverWidth, content), this);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    m_palette = popover;
    popover->showBelow(this);
}

void SelectOptionColorMenu::closePalette()
{
    if (!m_palette)
        return;
    SheetPopover* popover = m_palette;
    m_palette = nullptr;
    popover->close();
}

QSize SelectOptionColorMenu::sizeHint() const { return { side, side }; }

void SelectOptionColorMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), DesignTokens::cornerRadius, DesignTokens::cornerRadius);
    painter.fillPath(shape, DesignTokens::selectOptionChipColor(effectiveColorID(), m_fallbackID, m_label).resolved());
    const QRectF glyph(
        QRectF(rect()).center() - QPointF(chevronSize / 2, chevronSize / 2), QSizeF(chevronSize, chevronSize));
    SymbolTable::paint(painter, glyph, u"chevron.down", DesignTokens::textPrimary.resolved(), chevronSize);
}

// The coloured rounded square is the click shape: its cut corners take no click.
bool SelectOptionColorMenu::hitButton(const QPoint& pos) const
{
    return KitShapes::roundedRectHolds(rect(), DesignTokens::cornerRadius, pos);
}

void SelectOptionColorMenu::updateAccessibility()
{
    const std::optional<SelectOptionColorID> shown = effectiveColorID();
    setAccessibleDescription(shown ? selectOptionColorName(*shown) : QStringLiteral("Automatic"));
}

} // namespace zavovoz
