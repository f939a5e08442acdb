#include "AI/LocalAIModelLoadMonitor.h"

#include <QCoreApplication>
#include <QThread>

namespace zavovoz {

LocalAIModelLoadMonitor::LocalAIModelLoadMonitor() = default;

LocalAIModelLoadMonitor& LocalAIModelLoadMonitor::shared()
{
    static LocalAIModelLoadMonitor* const monitor = [] {
        auto* made = new LocalAIModelLoadMonitor;
        if (QCoreApplication* application = QCoreApplication::instance())
            made->moveToThread(application->thread());
        return made;
    }();
    return *monitor;
}

void LocalAIModelLoadMonitor::setState(const LocalAIModelLoadState& state)
{
    m_state = state;
    emit stateChanged(m_state);
}

void LocalAIModelLoadMonitor::post(const LocalAIModelLoadState& state)
{
    LocalAIModelLoadMonitor& monitor = shared();
    QMetaObject::invokeMethod(
        &monitor, [&monitor, state] { monitor.setState(state); }, Qt::QueuedConnection);
}

} // namespace zavovoz
