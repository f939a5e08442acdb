#pragma once
// The kit's button: one body in eight variants (SheetButtonStyle), a rounded rectangle of
// radius 6 whose fill, border and label follow hover and press with the hover animation, at
// 45 % opacity when disabled. The label is a text, a symbol or both. Hover is tracked only
// while enabled. Owned by its Qt parent; main thread.

#include "DesignSystem/HoverButton.h"
#include "DesignSystem/SheetButtonStyle.h"

namespace zavovoz {

class HoverAnimation;

class SheetButton : public HoverButton {
    Q_OBJECT
public:
    explicit SheetButton(SheetButtonVariant variant, const QString& text = {}, QWidget* parent = nullptr);

    // The small symbol button used inside input containers; the label names it for screen
    // readers.
    static SheetButton* inputAccessory(
        const QString& systemImage, const QString& accessibilityLabel, QWidget* parent = nullptr);

    SheetButtonVariant variant() const { return variant_; }
    SheetButtonRole role() const { return role_; }
    void setRole(SheetButtonRole role) { role_ = role; }
    QString symbol() const { return symbol_; }
    void setSymbol(const QString& systemImage);
    // The symbol after the text instead of before it ("Continue" then an arrow).
    bool isSymbolTrailing() const { return symbolTrailing_; }
    void setSymbolTrailing(bool trailing);
    // Room between the symbol and the text; 6 unless a label asks for its own.
    qreal symbolSpacing() const { return symbolSpacing_; }
    void setSymbolSpacing(qreal spacing);
    // The symbol's glyph size in points, in place of the variant's.
    qreal symbolSize() const { return metrics_.symbolSize; }
    void setSymbolSize(qreal points);
    // From now on the hover look follows `hovered` as the owner tells it (a row that shows the
    // button only while the pointer is over the row), not the pointer over the button itself.
    void setHoverFromOwner(bool hovered);
    // False: the look follows the hover alone and a held press changes nothing, as a button
    // drawn in the plain style keeps its hover look while the mouse is down.
    bool showsPress() const { return showsPress_; }
    void setShowsPress(bool shows);

    // True while a hover or press change is still easing in.
    bool isAnimating() const;
    // The colours drawn now, resolved for the current appearance.
    QColor currentFill() const;
    QColor currentBorder() const;
    QColor currentLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QRectF bodyRect() const;

    SheetButtonVariant variant_;
    SheetButtonMetrics metrics_;
    SheetButtonRole role_ = SheetButtonRole::none;
    QString symbol_;
    bool symbolTrailing_ = false;
    qreal symbolSpacing_ = 6;
    bool showsPress_ = true;
    HoverAnimation* press_;
};

} // namespace zavovoz
