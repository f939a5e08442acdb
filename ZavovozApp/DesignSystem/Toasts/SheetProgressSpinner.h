#pragma once
// A small indeterminate progress spinner (18 points): a turning arc in the secondary text
// colour while it is visible. Owned by its Qt parent; main thread.

#include <QWidget>

namespace zavovoz {

class SheetProgressSpinner : public QWidget {
    Q_OBJECT
public:
    explicit SheetProgressSpinner(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int m_timer = 0;
    int m_angle = 0;
};

} // namespace zavovoz
