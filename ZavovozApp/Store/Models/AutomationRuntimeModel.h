#pragma once
// The automation work of one window as views watch it: how far the queue of app automations
// has come, which buttons wait or run, which app connections are saved, and per automation the
// runs in progress, its latest recorded run and the latest run the person has looked at.
// Notifies only on a real change. Owned by its store; main thread only.

#include "Automation/AutomationAppRegistry.h"
#include "Store/Models/AutomationButtonRunState.h"
#include "Support/ObservableValue.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QUuid>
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

    // True: the connection is saved and usable; a missing key reads as false.
    const QHash<AutomationAppConnectionKey, bool>& automationAppConnectionStatus() const
    {
        return m_automationAppConnectionStatus;
    }
    void setAutomationAppConnectionStatus(const QHash<AutomationAppConnectionKey, bool>& value)
    {
        if (assignIfChanged(m_automationAppConnectionStatus, value))
            emit automationAppConnectionStatusChanged();
    }

    const QHash<AutomationButtonRunKey, AutomationButtonRunState>& automationButtonRunStates() const
    {
        return m_automationButtonRunStates;
    }
    void setAutomationButtonRunStates(const QHash<AutomationButtonRunKey, AutomationButtonRunState>& value)
    {
        if (assignIfChanged(m_automationButtonRunStates, value))
            emit automationButtonRunStatesChanged();
    }

    const QHash<QUuid, qint64>& runningAutomationRunCounts() const { return m_runningAutomationRunCounts; }
    void setRunningAutomationRunCounts(const QHash<QUuid, qint64>& value)
    {
        if (assignIfChanged(m_runningAutomationRunCounts, value))
            emit runningAutomationRunCountsChanged();
    }

    const QHash<QUuid, QDateTime>& latestAutomationRunDates() const { return m_latestAutomationRunDates; }
    void setLatestAutomationRunDates(const QHash<QUuid, QDateTime>& value)
    {
        if (assignIfChanged(m_latestAutomationRunDates, value))
            emit latestAutomationRunDatesChanged();
    }

    const QHash<QUuid, QDateTime>& automationRunHistorySeenDates() const { return m_automationRunHistorySeenDates; }
    void setAutomationRunHistorySeenDates(const QHash<QUuid, QDateTime>& value)
    {
        if (assignIfChanged(m_automationRunHistorySeenDates, value))
            emit automationRunHistorySeenDatesChanged();
    }

signals:
    void automationQueueProgressChanged();
    void automationAppConnectionStatusChanged();
    void automationButtonRunStatesChanged();
    void runningAutomationRunCountsChanged();
    void latestAutomationRunDatesChanged();
    void automationRunHistorySeenDatesChanged();

private:
    std::optional<AutomationQueueProgressState> m_automationQueueProgress;
    QHash<AutomationAppConnectionKey, bool> m_automationAppConnectionStatus;
    QHash<AutomationButtonRunKey, AutomationButtonRunState> m_automationButtonRunStates;
    QHash<QUuid, qint64> m_runningAutomationRunCounts;
    QHash<QUuid, QDateTime> m_latestAutomationRunDates;
    QHash<QUuid, QDateTime> m_automationRunHistorySeenDates;
};

} // namespace zavovoz
