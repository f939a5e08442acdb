#pragma once
// The top-bar slot that shows the update button while the update controller has a version
// to offer and hides itself otherwise; the button's tool tip is the controller's help text
// and pressing it starts a check. Framed to the width and height the window gives, the
// button centred in it. Owned by its Qt parent, which is required so that showing it never
// opens a window of its own; main thread; the controller outlives it.

#include <QWidget>

namespace zavovoz {

class UpdateController;
class UpdateTitlebarButton;

class UpdateTitlebarAccessory : public QWidget {
    Q_OBJECT
public:
    struct Metrics {
        int width = 82;
        int height = 28;
        qreal buttonHeight = 22;
    };

    UpdateTitlebarAccessory(UpdateController& controller, Metrics metrics, QWidget& parent);

    UpdateTitlebarButton* button() const { return m_button; }
    // The frame the window gave, whatever the button needs.
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

private:
    void refresh();

    UpdateController& m_controller;
    QSize m_size;
    UpdateTitlebarButton* m_button;
};

} // namespace zavovoz
