#include "DesignSystem/FocusResignationMonitor.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

namespace zavovoz {

FocusResignationMonitor::FocusResignationMonitor(QWidget* marker)
    : QObject(marker)
    , marker_(marker)
{
    qApp->installEventFilter(this);
}

FocusResignationMonitor::~FocusResignationMonitor()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool FocusResignationMonitor::isTextInput(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget);
}

bool FocusResignationMonitor::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && watched->isWidgetType()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press is offered again to each parent it propagates to; one look is enough.
        if (mouse->timestamp() != lastTimestamp_ || lastTimestamp_ == 0) {
            lastTimestamp_ = mouse->timestamp();
            QPointer<QWidget> window = static_cast<QWidget*>(watched)->window();
            QPointer<QWidget> focused = QApplication::focusWidget();
            const QPoint global = mouse->globalPosition().toPoint();
            // Decided after the press has reached its target, which may take the focus itself.
            QTimer::singleShot(0, this, [this, window, focused, global] { resignIfOutside(window, focused, global); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void FocusResignationMonitor::resignIfOutside(
    QPointer<QWidget> window, QPointer<QWidget> focusedAtPress, QPoint globalPosition)
{
    if (!marker_ || !window || marker_->window() != window || !marker_->isVisible())
        return;
    QWidget* focused = QApplication::focusWidget();
    // A press that moved the focus (into another input, or a later press already handled)
    // has settled the focus itself.
    if (!focused || focused != focusedAtPress || focused->window() != window || !isTextInput(focused))
        return;
    const QRect markerArea = QRect(marker_->mapTo(window, QPoint(0, 0)), marker_->size()).adjusted(-1, -1, 1, 1);
    const QRect focusedArea(focused->mapTo(window, QPoint(0, 0)), focused->size());
    if (!markerArea.intersects(focusedArea))
        return; // the focused text belongs to another input
    if (markerArea.contains(window->mapFromGlobal(globalPosition)))
        return; // the press was inside this input
    focused->clearFocus();
}

} // namespace zavovoz
