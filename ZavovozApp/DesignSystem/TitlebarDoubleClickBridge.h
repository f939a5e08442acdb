#pragma once
// Restores the title-bar double click for a window whose own views cover its top strip:
// while attached, a double click in the strip performs the saved double-click action and is
// consumed, unless it lands on a control that a click focuses; every other press passes on. Watches at most one window;
// attaching another moves the watch. Owned by its Qt parent; main thread.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace zavovoz {

class TitlebarDoubleClickBridge : public QObject {
    Q_OBJECT
public:
    explicit TitlebarDoubleClickBridge(QObject* parent = nullptr);
    ~TitlebarDoubleClickBridge() override;

    // Starts watching window (stops for null).
    void attach(QWidget* window);
    void detach();
    QWidget* window() const { return window_; }
    // Custom window buttons inside the strip; double clicks near them are left to them.
    void setWindowButtons(QList<QWidget*> buttons);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    QList<QPointer<QWidget>> buttons_;
};

} // namespace zavovoz
