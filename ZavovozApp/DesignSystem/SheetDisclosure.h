#pragma once
// Content that opens and shuts with an EasedProgress: shown as far down as the progress has
// gone (clipped at the bottom) and faded as far, below a fixed inset. The progress is the
// owner's, so that a disclosure built again in the middle of an ease goes on from where the
// last one was; content shut all the way is dropped. Owned by its Qt parent; main thread.

#include "DesignSystem/EasedProgress.h"

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace zavovoz {

class SheetDisclosure : public QWidget {
    Q_OBJECT
public:
    // Takes `content`; `topInset` is part of what opens.
    SheetDisclosure(EasedProgress* progress, QWidget* content, int topInset, QWidget* parent = nullptr);

    // None once shut.
    QWidget* content() const { return content_; }
    EasedProgress* progress() const { return progress_; }
    // The height shown when all the way open, at `width`.
    int openHeight(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();

    QPointer<EasedProgress> progress_;
    QPointer<QWidget> content_;
    QGraphicsOpacityEffect* fade_ = nullptr;
    int topInset_;
};

} // namespace zavovoz
