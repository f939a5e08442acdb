#pragma once
// A 0-to-1 progress that eases toward on (1) or off (0) with a design timing; a reversal
// part-way takes only the share of the duration that is left to go. The one motion behind the
// kit's hover and press changes and its disclosures. Owned by its Qt parent; main thread.

#include "DesignSystem/AnimationToken.h"

#include <QObject>

class QAbstractAnimation;
class QVariantAnimation;

namespace zavovoz {

class EasedProgress : public QObject {
    Q_OBJECT
public:
    EasedProgress(AnimationToken timing, QObject* parent);

    bool isOn() const { return on_; }
    // Starts easing toward 1 or 0 from wherever the progress is; `immediate` goes there at once.
    void setOn(bool on, Motion motion = Motion::animated);
    qreal progress() const { return progress_; }
    bool isRunning() const;
    // The running ease's own time line, so that a test can step it.
    QAbstractAnimation* timeline() const;

signals:
    void progressChanged(qreal progress);

private:
    void moveTo(qreal progress);

    AnimationToken timing_;
    QVariantAnimation* animation_;
    bool on_ = false;
    qreal progress_ = 0;
};

} // namespace zavovoz
