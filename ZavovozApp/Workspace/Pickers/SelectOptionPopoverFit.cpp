#include "Workspace/Pickers/SelectOptionPopoverFit.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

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
            if (widget->parentWidget() && widget->parentWidget()->isWindow())
                break;
        }
    });
}

} // namespace zavovoz
