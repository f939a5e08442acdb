#pragma once
// The automation work of one window as views watch it: how far the queue of app automations
// has come. Notifies only on a real change. Owned by its store; main thread only.

#include "Support/ObservableValue.h"

#include <QObject>
#include <optional>

namespace zavovoz {

struct AutomationQueueProgressState {
    qint64 totalActions = 0;
    qint64 completedActions = 0;
    qint64 failedActions = 0;
    // Requests waiting behind the running one.
    qint64 queuedRequests = 0;
    friend bool operator==(const AutomationQueueProgressState&, const AutomationQueueProgressState&) = default;
};

class AutomationRuntimeModel : public QObject {
    Q_OBJECT
public:
    // No queue runs.
    explicit AutomationRuntimeModel(QObject* parent = nullptr);

    const std::optional<AutomationQueueProgressState>& automationQueueProgress() const
    {
        return m_automationQueueProgress;
    }
    void setAutomationQueueProgress(const std::optional<AutomationQueueProgressState>& value)
    {
        if (assignIfChanged(m_automationQueueProgress, value))
            emit automationQueueProgressChanged();
    }

signals:
    void automationQueueProgressChanged();

private:
    std::optional<AutomationQueueProgressState> m_automationQueueProgress;
};

} // namespace zavovoz
