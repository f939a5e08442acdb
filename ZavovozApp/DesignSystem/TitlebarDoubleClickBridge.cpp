/*
 * Filters every event of the application while a window is attached, so a double click is seen
 * before the widget under the pointer gets it. Cheap tests here drop most events; WindowChrome
 * then decides whether the press hit the title strip and carries out the action.
 */
#include "DesignSystem/TitlebarDoubleClickBridge.h"

#include "DesignSystem/WindowChrome.h"

#include <QApplication>

namespace zavovoz {

TitlebarDoubleClickBridge::TitlebarDoubleClickBridge(QObject* parent)
    : QObject(parent)
{
}

TitlebarDoubleClickBridge::~TitlebarDoubleClickBridge() { detach(); }

void TitlebarDoubleClickBridge::attach(QWidget* window)
{
    if (window == window_)
        return;
    // The old watch ends first, so a null window simply leaves nothing watched.
    detach();
    if (!window)
        return;
    window_ = window;
    qApp->installEventFilter(this);
}

void TitlebarDoubleClickBridge::detach()
{
    // qApp is null once the application object is gone, and the destructor may run after that.
    if (window_ && qApp)
        qApp->removeEventFilter(this);
    window_ = nullptr;
}

void TitlebarDoubleClickBridge::setWindowButtons(QList<QWidget*> buttons)
{
    buttons_.clear();
    for (QWidget* button : buttons)
        buttons_.append(button);
}

bool TitlebarDoubleClickBridge::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonDblClick || !window_ || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    // A control that a click focuses (a field, the project title, a button) keeps its own
    // double click: only the strip's bare surfaces stand for the title bar.
    auto* receiver = static_cast<QWidget*>(watched);
    // StrongFocus and WheelFocus contain the ClickFocus bit and are left alone too; a widget with
    // only TabFocus is not.
    if (receiver->focusPolicy() & Qt::ClickFocus)
        return QObject::eventFilter(watched, event);
    QList<QWidget*> buttons;
    // A destroyed button leaves a null QPointer, which is skipped.
    for (const auto& button : buttons_) {
        if (button)
            buttons.append(button);
    }
    if (!WindowChrome::isTitlebarDoubleClick(event, receiver, window_, buttons))
        return QObject::eventFilter(watched, event);
    WindowChrome::performTitlebarDoubleClickAction(window_);
    return true;
}

} // namespace zavovoz
