#pragma once
// Work that a menu item, a popover row or a menu-like button starts, run one turn of the event
// loop later. The work may delete the menu or popover it was chosen from (a new project
// replaces the screen the menu hangs from, a rebuilt list drops the row that owns a context
// menu), and a menu deleted while it still handles its own click crashes inside Qt.
// Main thread only.

#include <QMetaObject>
#include <functional>

class QAbstractButton;
class QAction;
class QObject;

namespace zavovoz {

class NextTurn {
public:
    NextTurn() = delete;

    // Runs `work` on the next turn unless `context` is gone by then.
    static void run(QObject* context, std::function<void()> work);
    // Each trigger of `action` runs `work` on the next turn, while `context` (the action when
    // none is given) lives.
    static QMetaObject::Connection onTriggered(QAction* action, QObject* context, std::function<void()> work);
    // Each click of `button` runs `work` on the next turn, while `context` lives.
    static QMetaObject::Connection onClicked(QAbstractButton* button, QObject* context, std::function<void()> work);
};

} // namespace zavovoz
