#pragma once
// The colour button of a select option and the palette it opens. The button is a 28 × 28
// rounded square in the option's chip colour with a chevron; a click opens the palette below
// it, seven tiles in the automatic colour order, each previewing the option's label on its
// colour. Choosing a tile stores that colour (never "automatic") and closes the palette; a
// click outside closes it too. The menu shows its colour, else the fallback colour, else the
// automatic tint of the fallback id or of the label. Owned by its Qt parent; main thread.

#include "DesignSystem/Surfaces/SheetPopover.h"
#include "Model/SelectOptionColorID.h"

#include <QAbstractButton>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <optional>

namespace zavovoz {

class SelectOptionColorPalettePopover : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileWidth = 116;
    static constexpr int tileHeight = 32;
    static constexpr int columnSpacing = 16;
    static constexpr int rowSpacing = 12;
    // The popover's width: two tile columns and 16 points on either side.
    static constexpr int popoverWidth = 2 * tileWidth + columnSpacing + 32;

    SelectOptionColorPalettePopover(std::optional<SelectOptionColorID> selectedColorID,
        const std::optional<QUuid>& fallbackID, const QString& label, const QString& previewText,
        std::function<void(SelectOptionColorID)> onSelect, QWidget* parent = nullptr);

    // The tiles in palette order.
    const QList<QAbstractButton*>& tiles() const { return m_tiles; }
    QString previewText() const { return m_previewText; }

private:
    QList<QAbstractButton*> m_tiles;
    QString m_previewText;
};

class SelectOptionColorMenu : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 28;

    SelectOptionColorMenu(std::optional<SelectOptionColorID> colorID, const std::optional<QUuid>& fallbackID,
        std::optional<SelectOptionColorID> fallbackColorID, const QString& label, QWidget* parent = nullptr);

    std::optional<SelectOptionColorID> colorID() const { return m_colorID; }
    // What the button shows (and the palette marks): the colour, else the fallback colour.
    std::optional<SelectOptionColorID> effectiveColorID() const;
    void setColorID(std::optional<SelectOptionColorID> colorID);
    void setFallbackColorID(std::optional<SelectOptionColorID> colorID);
    void setLabel(const QString& label);

    bool isPalettePresented() const { return m_palette != nullptr; }
    // Null while the palette is closed.
    SelectOptionColorPalettePopover* palette() const;
    void openPalette();
    void closePalette();

    QSize sizeHint() const override;

signals:
    // A tile was chosen; colorID() holds it already.
    void colorChosen(SelectOptionColorID color);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void updateAccessibility();

    std::optional<SelectOptionColorID> m_colorID;
    std::optional<QUuid> m_fallbackID;
    std::optional<SelectOptionColorID> m_fallbackColorID;
    QString m_label;
    QPointer<SheetPopover> m_palette;
};

} // namespace zavovoz
