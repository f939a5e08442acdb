#pragma once
// A 0-to-1 progress that eases toward on or off with the hover animation, repainting its
// widget on every step, so hover and press changes of a control blend rather than jump.
// Owned by (and a child of) the widget it repaints; main thread.

#include <QObject>

class QVariantAnimation;
class QWidget;

namespace zavovoz {

class HoverAnimation : public QObject {
    Q_OBJECT
public:
    explicit HoverAnimation(QWidget* widget);

    bool isOn() const { return on_; }
    // Starts easing toward 1 (on) or 0 (off) from wherever the progress is.
    void setOn(bool on);
    qreal progress() const { return progress_; }
    bool isRunning() const;

private:
    QWidget* widget_;
    QVariantAnimation* animation_;
    bool on_ = false;
    qreal progress_ = 0;
};

} // namespace zavovoz
