#pragma once
// A timing of the design: a duration and the ease-in-out curve (control points 0.42, 0 and
// 0.58, 1). A constant value; copy freely, any thread.

#include <QEasingCurve>

namespace zavovoz {

struct AnimationToken {
    int milliseconds = 0;

    QEasingCurve easing() const;
    // progress of [0, 1] of the duration mapped through the curve.
    qreal valueAt(qreal progress) const { return easing().valueForProgress(progress); }

    friend constexpr bool operator==(const AnimationToken&, const AnimationToken&) = default;
};

// How a change of layout or shape shows: at once, or through its animation.
enum class Motion { immediate, animated };

} // namespace zavovoz
