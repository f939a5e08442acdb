#pragma once
// A 0-to-1 progress that eases toward on or off with the hover animation (an EasedProgress),
// repainting its widget on every step, so hover and press changes of a control blend rather
// than jump. Following the pointer, it turns on as the pointer enters the widget and off as it leaves;
// else its owner turns it. Owned by (and a child of) the widget it repaints; main thread.

#include <QColor>
#include <QObject>

class QWidget;

namespace zavovoz {

class EasedProgress;

class HoverAnimation : public QObject {
    Q_OBJECT
public:
    enum class Turns { byOwner, withPointer };

    explicit HoverAnimation(QWidget* widget, Turns turns = Turns::byOwner);

    bool isOn() const;
    // Starts easing toward 1 (on) or 0 (off) from wherever the progress is.
    void setOn(bool on);
    // Follows the pointer over `area` instead of the widget it paints, for a control whose hover
    // spans more than the painted part.
    void followPointerOver(QWidget* area);
    qreal progress() const;
    bool isRunning() const;
    // The hover colour as far as the progress has gone: clear at 0.
    QColor fill() const;
    // Fills the widget's rounded rectangle with fill(); from the widget's paint event.
    void paintRoundedFill(qreal radius) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widget_;
    QWidget* area_;
    EasedProgress* progress_;
};

} // namespace zavovoz
