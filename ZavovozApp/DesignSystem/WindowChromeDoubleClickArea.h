#pragma once
// A custom title area: a press in it drags the window, a double click performs the saved
// title-bar double-click action. Owned by its Qt parent; main thread.

#include <QWidget>

namespace zavovoz {

class WindowChromeDoubleClickArea : public QWidget {
    Q_OBJECT
public:
    explicit WindowChromeDoubleClickArea(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace zavovoz
