/*
 * Handles the mouse directly for a widget that serves as a title area: a left press hands the drag
 * to the window system, and a left double click goes to WindowChrome. Other buttons get QWidget's
 * default handling.
 */
#include "DesignSystem/WindowChromeDoubleClickArea.h"

#include "DesignSystem/WindowChrome.h"

#include <QMouseEvent>
#include <QWindow>

namespace zavovoz {

WindowChromeDoubleClickArea::WindowChromeDoubleClickArea(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void WindowChromeDoubleClickArea::mousePressEvent(QMouseEvent* event)
{
    // Qt delivers presses to inactive windows too, so the first click already drags.
    QWindow* handle = window()->windowHandle();
    // The handle is null until the window has a native one, and startSystemMove returns false
    // where the platform cannot do it; the press then takes the default path.
    if (event->button() == Qt::LeftButton && handle && handle->startSystemMove()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void WindowChromeDoubleClickArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    WindowChrome::performTitlebarDoubleClickAction(window());
    event->accept();
}

} // namespace zavovoz
