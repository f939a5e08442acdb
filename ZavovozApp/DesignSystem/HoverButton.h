#pragma once
// A button whose hover eases in and out with the kit's hover animation: it owns the hover
// state and its 0-to-1 progress, repainting on every step. The hover follows the pointer (also
// while the button is disabled, or only while it is enabled), or is turned by its owner. Owned
// by its Qt parent; main thread.

#include <QAbstractButton>
#include <QColor>

namespace zavovoz {

class HoverAnimation;

class HoverButton : public QAbstractButton {
    Q_OBJECT
public:
    bool isHovered() const;
    // 0 at rest, 1 hovered, eased between.
    qreal hoverProgress() const;
    // True while a hover change is still easing in.
    bool isHoverAnimating() const;

protected:
    enum class HoverTurns { withPointer, withPointerWhileEnabled, byOwner };

    explicit HoverButton(QWidget* parent, HoverTurns turns = HoverTurns::withPointer);

    void setHoverTurns(HoverTurns turns) { m_turns = turns; }
    // Starts easing toward on or off from wherever the progress is; nothing when it is already
    // headed there.
    void setHovered(bool hovered);
    // After the hover turned on or off; nothing by default.
    virtual void hoverDidChange(bool hovered);
    // The hover colour as far as the progress has gone: clear at 0.
    QColor hoverFill() const;
    // Fills the button's rounded rectangle with hoverFill().
    void paintRoundedHoverFill(qreal radius) const;

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool followsPointer() const;

    HoverAnimation* m_hover;
    HoverTurns m_turns;
};

} // namespace zavovoz
