#pragma once
// What the start screen's cards and cloud controls share: a plain button drawn as a rounded
// rectangle of radius 6 whose fill and outline the subclass chooses for rest and hover, easing
// between them with the hover animation; the rounded rectangle is the hit area and a click
// anywhere on it clicks the button. Owned by its Qt parent; main thread.

#include "DesignSystem/ColorToken.h"
#include "DesignSystem/HoverButton.h"

namespace zavovoz {

class StartCardSurface : public HoverButton {
    Q_OBJECT
public:
    // Which look fill() and outline() give: at rest or under the pointer.
    enum class State { rest, hovered };

protected:
    explicit StartCardSurface(QWidget* parent);

    virtual ColorToken fill(State state) const = 0;
    virtual ColorToken outline(State state) const = 0;
    // Child widgets let the pointer through to the card.
    static void passPointerThrough(QWidget* widget);

    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    // The focus ring shows only for focus reached by the keyboard.
    void focusInEvent(QFocusEvent* event) override;

private:
    bool m_keyboardFocus = false;
};

} // namespace zavovoz
