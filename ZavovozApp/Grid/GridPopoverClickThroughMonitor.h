#pragma once
// An application-wide watch on left-button presses, installed while the grid shows a popover
// that lets presses on the grid through. Each press reaching a widget goes to the handler
// first; a true answer stops it there. Removes itself when it goes. Main thread only.

#include <QObject>
#include <functional>

class QMouseEvent;
class QWidget;

namespace zavovoz {

class GridPopoverClickThroughMonitor : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(QMouseEvent* event, QWidget* receiver)>;

    explicit GridPopoverClickThroughMonitor(Handler handler, QObject* parent = nullptr);
    ~GridPopoverClickThroughMonitor() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler m_handler;
};

} // namespace zavovoz
