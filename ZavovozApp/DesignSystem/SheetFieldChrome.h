#pragma once
// What every kit input shares: a filled box with a 1-point border that, where the subclass
// shows focus, turns into a 1.5-point blue border while the keyboard focus is inside it, and
// the monitor that gives the focus up when the user clicks elsewhere in the window. Disabled,
// it shows at 45 %. Focus and hover are read from Qt rather than told. The subclasses decide
// shape, size, padding and which of the two states the border shows. Owned by its Qt parent;
// main thread.

#include "DesignSystem/ColorToken.h"

#include <QWidget>

class QHBoxLayout;

namespace zavovoz {

class HoverAnimation;

class SheetFieldChrome : public QWidget {
    Q_OBJECT
public:
    bool isFocused() const;
    bool isHovered() const;
    // The border's hover follows the pointer over `area` (the whole control the box is part
    // of) rather than over the box alone.
    void setHoverArea(QWidget* area);
    // True while a hover change of the border is still easing in.
    bool isAnimating() const;

    ColorToken fill() const { return fill_; }
    void setFill(ColorToken fill);

    // Whether keyboard focus lights the border; the screens that draw a field as never
    // focused turn it off.
    enum class FocusBorder { blue, ignored };
    FocusBorder focusBorder() const { return focusBorder_; }
    void setFocusBorder(FocusBorder border);

    // The border drawn now.
    QColor currentBorderColor() const;
    qreal currentBorderWidth() const;

    // Gives a line edit or text edit the kit's input look: no frame or background of its
    // own, the input font, primary text and tertiary placeholder; it follows the appearance.
    static void styleTextInput(QWidget* input);

protected:
    enum class FillShape { rounded, plainRectangle };
    enum class HoverBorder { ignored, strong };

    SheetFieldChrome(FillShape shape, HoverBorder hoverBorder, FocusBorder focusBorder, QWidget* parent);

    QHBoxLayout* row() const { return row_; }

    void paintEvent(QPaintEvent* event) override;

private:
    FillShape shape_;
    HoverBorder hoverBorder_;
    FocusBorder focusBorder_;
    ColorToken fill_;
    QHBoxLayout* row_;
    HoverAnimation* hover_;
};

} // namespace zavovoz
