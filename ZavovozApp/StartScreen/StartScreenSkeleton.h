#pragma once
// The placeholder of the project list while the cloud data loads: the "Recent projects" header
// over three blank rows, pulsing between 40 % and 85 % opacity, or resting at 55 % when motion
// is reduced. Owned by its Qt parent; main thread.

#include <QWidget>

class QGraphicsOpacityEffect;
class QSequentialAnimationGroup;

namespace zavovoz {

class StartScreenSkeleton : public QWidget {
    Q_OBJECT
public:
    explicit StartScreenSkeleton(bool reduceMotion, QWidget* parent = nullptr);

    // Whether the user asked for reduced motion (ZAVOVOZ_REDUCE_MOTION=1; Linux has no
    // standard switch for it).
    static bool systemReduceMotion();
    bool isPulsing() const;
    qreal currentOpacity() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_reduceMotion;
    QGraphicsOpacityEffect* m_opacity;
    QSequentialAnimationGroup* m_pulse = nullptr;
};

} // namespace zavovoz
