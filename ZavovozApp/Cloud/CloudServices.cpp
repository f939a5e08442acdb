#include "Cloud/CloudServices.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QThread>
#include <ctime>

namespace zavovoz::cloud {

namespace {

thread_local std::shared_ptr<CloudCancellation> currentCancellation;

} // namespace

std::shared_ptr<CloudCancellation> CloudCancellation::current() { return currentCancellation; }

void CloudCancellation::throwIfCancelled()
{
    if (currentCancellation && currentCancellation->isCancelled())
        throw CloudTaskCancelled();
}

CloudCancellation::Scope::Scope(std::shared_ptr<CloudCancellation> cancellation)
    : m_previous(std::exchange(currentCancellation, std::move(cancellation)))
{
}

CloudCancellation::Scope::~Scope() { currentCancellation = std::move(m_previous); }

qint64 SystemCloudWaitClock::wallMilliseconds() { return QDateTime::currentMSecsSinceEpoch(); }

qint64 SystemCloudWaitClock::steadyMilliseconds()
{
    // The boot-time clock keeps counting through a suspend, as the deadlines it serves do.
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void SystemCloudWaitClock::sleep(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        CloudCancellation::throwIfCancelled();
        QThread::msleep(std::min<qint64>(50, std::max<qint64>(1, deadline.remainingTime())));
    }
    CloudCancellation::throwIfCancelled();
}

} // namespace zavovoz::cloud
