#pragma once
// The automation runtime of one window: the outside-action queue's progress, button cells
// being run, app connection statuses and run dates. Observed values notify only on a real
// change. Owned by its store; main thread only.

#include "Store/Models/AutomationRuntimeValues.h"
#include "Support/ObservableValue.h"
#include <QDateTime>
#include <QHash>
#include <QUuid>
#include <optional>

#include <QObject>

namespace zavovoz {

class AutomationRuntimeModel : public QObject {
    Q_OBJECT
public:
    // No queue progress and empty maps.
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
    const QHash<AutomationButtonRunKey, AutomationButtonRunState>& automationButtonRunStates() const
    {
        return m_automationButtonRunStates;
    }
    void setAutomationButtonRunStates(const QHash<AutomationButtonRunKey, AutomationButtonRunState>& value)
    {
        if (assignIfChanged(m_automationButtonRunStates, value))
            emit automationButtonRunStatesChanged();
    }
    const QHash<AutomationAppConnectionKey, bool>& automationAppConnectionStatus() const
    {
        return m_automationAppConnectionStatus;
    }
    void setAutomationAppConnectionStatus(const QHash<AutomationAppConnectionKey, bool>& value)
    {
        if (assignIfChanged(m_automationAppConnectionStatus, value))
            emit automationAppConnectionStatusChanged();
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
    void automationButtonRunStatesChanged();
    void automationAppConnectionStatusChanged();
    void runningAutomationRunCountsChanged();
    void latestAutomationRunDatesChanged();
    void automationRunHistorySeenDatesChanged();

private:
    std::optional<AutomationQueueProgressState> m_automationQueueProgress;
    QHash<AutomationButtonRunKey, AutomationButtonRunState> m_automationButtonRunStates;
    QHash<AutomationAppConnectionKey, bool> m_automationAppConnectionStatus;
    QHash<QUuid, qint64> m_runningAutomationRunCounts;
    QHash<QUuid, QDateTime> m_latestAutomationRunDates;
    QHash<QUuid, QDateTime> m_automationRunHistorySeenDates;
};

} // namespace zavovoz
