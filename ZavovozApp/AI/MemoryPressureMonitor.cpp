#include "AI/MemoryPressureMonitor.h"

#include <QFile>
#include <QList>

namespace zavovoz {

namespace {

// Shares of time in which tasks stalled on memory over the last ten seconds (percent), and
// shares of memory still available, at which the worker's model is given back.
constexpr double warningStall = 10.0;
constexpr double criticalStall = 10.0;
constexpr double warningAvailable = 0.10;
constexpr double criticalAvailable = 0.05;

double averageOfTen(const QByteArray& line)
{
    for (const QByteArray& field : line.split(' ')) {
        if (field.startsWith("avg10="))
            return field.mid(6).toDouble();
    }
    return 0;
}

} // namespace

MemoryPressureMonitor::MemoryPressureMonitor(Source source, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent)
    , m_source(source ? std::move(source) : Source(&MemoryPressureMonitor::systemLevel))
    , m_timer(this)
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &MemoryPressureMonitor::poll);
}

void MemoryPressureMonitor::start() { m_timer.start(); }

void MemoryPressureMonitor::poll()
{
    const MemoryPressureLevel level = m_source();
    const MemoryPressureLevel previous = m_last;
    m_last = level;
    if (level > previous)
        emit pressureRaised(level);
}

MemoryPressureLevel MemoryPressureMonitor::levelOfPressureText(const QByteArray& text)
{
    double some = 0;
    double full = 0;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith("some "))
            some = averageOfTen(line);
        else if (line.startsWith("full "))
            full = averageOfTen(line);
    }
    if (full >= criticalStall)
        return MemoryPressureLevel::critical;
    if (some >= warningStall)
        return MemoryPressureLevel::warning;
    return MemoryPressureLevel::normal;
}

MemoryPressureLevel MemoryPressureMonitor::levelOfMemoryInfo(const QByteArray& text)
{
    double total = 0;
    double available = -1;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (fields[0] == "MemTotal:")
            total = fields[1].toDouble();
        else if (fields[0] == "MemAvailable:")
            available = fields[1].toDouble();
    }
    if (total <= 0 || available < 0)
        return MemoryPressureLevel::normal;
    const double share = available / total;
    if (share < criticalAvailable)
        return MemoryPressureLevel::critical;
    if (share < warningAvailable)
        return MemoryPressureLevel::warning;
    return MemoryPressureLevel::normal;
}

MemoryPressureLevel MemoryPressureMonitor::systemLevel()
{
    QFile pressure(QStringLiteral("/proc/pressure/memory"));
    if (pressure.open(QIODevice::ReadOnly)) {
        const QByteArray text = pressure.readAll();
        if (!text.isEmpty())
            return levelOfPressureText(text);
    }
    QFile information(QStringLiteral("/proc/meminfo"));
    if (information.open(QIODevice::ReadOnly))
        return levelOfMemoryInfo(information.readAll());
    return MemoryPressureLevel::normal;
}

} // namespace zavovoz
