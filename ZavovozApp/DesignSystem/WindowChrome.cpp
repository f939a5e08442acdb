/*
 * Decides whether a double click belongs to the title strip and what it then does to the window.
 * The setting chooses between minimising, nothing and a zoom; the zoom works out a target frame
 * from the window's current frame and its screen, then converts it to client geometry. The
 * geometry helpers only compute from their arguments, while toggleWindowZoom reads and changes the
 * window.
 */
#include "DesignSystem/WindowChrome.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace zavovoz {

TitlebarDoubleClickAction WindowChrome::doubleClickAction(const QSettings& settings)
{
    // A missing key reads as an empty string and so means zoom. The comparison is case-sensitive:
    // "minimize" also zooms.
    const QString value = settings.value(QString::fromLatin1(doubleClickSettingKey)).toString();
    if (value == QLatin1String("Minimize"))
        return TitlebarDoubleClickAction::minimize;
    if (value == QLatin1String("None"))
        return TitlebarDoubleClickAction::none;
    return TitlebarDoubleClickAction::zoom;
}

void WindowChrome::performTitlebarDoubleClickAction(QWidget* window)
{
    // The setting is read at each double click, so a changed value applies without a restart.
    performTitlebarDoubleClickAction(window, doubleClickAction(QSettings()));
}

void WindowChrome::performTitlebarDoubleClickAction(QWidget* window, TitlebarDoubleClickAction action)
{
    if (!window)
        return;
    switch (action) {
    case TitlebarDoubleClickAction::minimize:
        window->showMinimized();
        break;
    case TitlebarDoubleClickAction::none:
        break;
    case TitlebarDoubleClickAction::zoom:
        toggleWindowZoom(window);
        break;
    }
}

QRect WindowChrome::standardFrame(const QRect& visible)
{
    // On a visible area of 1920 by 1040 at the origin the frame is 1180 by 760 at (370, 140); on
    // one of 1024 by 700 it is the whole area.
    const QSize size = standardSize.boundedTo(visible.size());
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(visible.center());
    return frame;
}

bool WindowChrome::matchesFrame(const QRect& frame, const QRect& other)
{
    auto close = [](int a, int b) { return qAbs(a - b) <= frameTolerance; };
    // The top edge is not compared itself; it follows from bottom and height, so it may differ by
    // up to 4.
    return close(frame.left(), other.left()) && close(frame.bottom(), other.bottom())
        && close(frame.width(), other.width()) && close(frame.height(), other.height());
}

QRect WindowChrome::zoomTarget(const QRect& frame, const QRect& visible, bool maximized)
{
    const QRect standard = standardFrame(visible);
    const bool fillsScreen = matchesFrame(frame, visible);
    // Covers a maximised window whose frame does not match the visible area. With 1920 by 1040
    // available, a maximised 1900 by 1000 frame goes to the standard frame, while the same frame
    // unmaximised goes to the visible area.
    const bool zoomedAway = maximized
        && (qAbs(frame.width() - standard.width()) > frameTolerance
            || qAbs(frame.height() - standard.height()) > frameTolerance);
    return (fillsScreen || zoomedAway) ? standard : visible;
}

void WindowChrome::toggleWindowZoom(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // Without a screen there is no area to compute from, so only the maximised state is toggled.
    if (!screen) {
        window->isMaximized() ? window->showNormal() : window->showMaximized();
        return;
    }
    const QRect frame = window->frameGeometry();
    const QRect target = zoomTarget(frame, screen->availableGeometry(), window->isMaximized());
    // The window manager's decorations stay outside the target, as the frame does.
    const QRect client = window->geometry();
    // setGeometry takes the client area, so the decorations come off the target: with a 30-point
    // title bar, a target top of 0 puts the client top at 30.
    const QMargins decorations(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
        frame.bottom() - client.bottom());
    // Leave the maximised state only after the target is computed, since showNormal changes the
    // state and frame that zoomTarget judges, but before the new geometry is set.
    if (window->isMaximized())
        window->showNormal();
    window->setGeometry(target.marginsRemoved(decorations));
}

bool WindowChrome::isTitlebarDoubleClick(
    const QEvent* event, const QWidget* receiver, const QWidget* window, const QList<QWidget*>& windowButtons)
{
    // Qt reports the second press of a double click as its own event; a third press comes as
    // an ordinary press again.
    if (!event || event->type() != QEvent::MouseButtonDblClick || !receiver || !window)
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    // The window() test rejects dialogs and popups, and also guarantees that window is an ancestor
    // of receiver, as mapTo below requires.
    if (mouse->button() != Qt::LeftButton || receiver->window() != window || window->isFullScreen())
        return false;
    const QPointF inWindow = receiver->mapTo(window, mouse->position());
    if (inWindow.y() > titleStripHeight)
        return false;
    for (const QWidget* button : windowButtons) {
        if (!button || !button->isVisible())
            continue;
        // A 14 by 14 button at (20, 12) keeps x 14 to 39 and y 6 to 31 for itself.
        const QRect area
            = QRect(button->mapTo(window, QPoint(0, 0)), button->size())
                  .adjusted(-windowButtonMargin, -windowButtonMargin, windowButtonMargin, windowButtonMargin);
        if (area.contains(inWindow.toPoint()))
            return false;
    }
    return true;
}

} // namespace zavovoz
