/*
 * Turns each closed-to-open change into a pending zoom request that zoomWindowIfNeeded() carries
 * out once. Both setIsProjectOpen() and showEvent() queue that attempt, and m_needsZoom decides
 * whether it does anything.
 */
#include "Workspace/Title/ZoomWindowOnProjectOpen.h"

#include <QPointer>
#include <QShowEvent>
#include <QTimer>

namespace zavovoz {

ZoomWindowOnProjectOpen::ZoomWindowOnProjectOpen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("zoom-window-on-project-open"));
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ZoomWindowOnProjectOpen::setIsProjectOpen(bool isProjectOpen)
{
    // Only the change counts: open, open asks once, while open, closed, open asks twice.
    if (isProjectOpen && !m_wasProjectOpen) {
        m_needsZoom = true;
        QPointer<ZoomWindowOnProjectOpen> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->zoomWindowIfNeeded();
        });
    }
    m_wasProjectOpen = isProjectOpen;
}

void ZoomWindowOnProjectOpen::zoomWindowIfNeeded()
{
    QWidget* target = window();
    // Only a window of its own that is on screen zooms; until then the request waits.
    if (!m_needsZoom || target == this || !target->isVisible())
        return;
    // Used up even when the window is already maximised, and cleared before showMaximized() so
    // that a later show finds nothing pending.
    m_needsZoom = false;
    if (!target->isMaximized() && !target->isFullScreen())
        target->showMaximized();
}

void ZoomWindowOnProjectOpen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QPointer<ZoomWindowOnProjectOpen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->zoomWindowIfNeeded();
    });
}

} // namespace zavovoz
