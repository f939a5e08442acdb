#include "Workspace/Pickers/SelectOptionPopoverFit.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace zavovoz {

void fitHostingPopover(QWidget* content)
{
    if (!content)
        return;
    QPointer<QWidget> guarded(content);
    // After the rebuild's deferred deletions, so the old rows no longer count.
    QTimer::singleShot(0, content, [guarded] {
        for (QWidget* widget = guarded; widget && !widget->isWindow(); widget = widget->parentWidget()) {
            widget->adjustSize();
            QWidget* window = widget->parentWidget();
            if (window && window->isWindow()) {
                // Grown, it stays inside the window it lies on.
                const int overflow = widget->geometry().bottom() + 1 - window->height();
                if (overflow > 0)
                    widget->move(widget->x(), std::max(widget->y() - overflow, 0));
                break;
            }
        }
    });
}

} // namespace zavovoz
