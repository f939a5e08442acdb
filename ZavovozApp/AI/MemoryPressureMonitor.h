#pragma once
// Watches the machine's memory pressure on a timer and announces each rise to warning or
// critical. The system source reads /proc/pressure/memory where present, else the available
// memory in /proc/meminfo; tests give a source of their own. Lives on its owner's thread.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace zavovoz {

enum class MemoryPressureLevel { normal, warning, critical };

class MemoryPressureMonitor : public QObject {
    Q_OBJECT

public:
    using Source = std::function<MemoryPressureLevel()>;

    MemoryPressureMonitor(Source source, std::chrono::milliseconds interval, QObject* parent = nullptr);

    static MemoryPressureLevel systemLevel();
    // The level of the pressure file's text ("some avg10=…", "full avg10=…").
    static MemoryPressureLevel levelOfPressureText(const QByteArray& text);
    // The level of /proc/meminfo's text, from MemAvailable against MemTotal.
    static MemoryPressureLevel levelOfMemoryInfo(const QByteArray& text);

    void start();

signals:
    void pressureRaised(zavovoz::MemoryPressureLevel level);

private:
    void poll();

    Source m_source;
    QTimer m_timer;
    MemoryPressureLevel m_last = MemoryPressureLevel::normal;
};

} // namespace zavovoz
