#include "Grid/GridPopoverClickThroughMonitor.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace zavovoz {

GridPopoverClickThroughMonitor::GridPopoverClickThroughMonitor(Handler handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

GridPopoverClickThroughMonitor::~GridPopoverClickThroughMonitor() { qApp->removeEventFilter(this); }

bool GridPopoverClickThroughMonitor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    // The window object sees each press before the widget it goes to; only the widget counts.
    if (!watched->isWidgetType() || !m_handler)
        return false;
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::LeftButton)
        return false;
    return m_handler(press, static_cast<QWidget*>(watched));
}

} // namespace zavovoz
