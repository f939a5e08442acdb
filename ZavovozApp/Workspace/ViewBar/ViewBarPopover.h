#pragma once
// The surface the view bar's popovers share: the app background painted under their rows,
// repainted when the appearance changes, and the signal that asks the bar to place the
// popover again after its size changed. Owned by the popover that shows it; main thread.

#include <QWidget>

namespace zavovoz {

class ViewBarPopover : public QWidget {
    Q_OBJECT
public:
    explicit ViewBarPopover(QWidget* parent = nullptr);

signals:
    void sizeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zavovoz
