#include "TestSupport/LogCapture.h"

#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>

namespace zavovoz::testing {

namespace {

// Components log from worker threads while a test reads what arrived.
QMutex capturedMutex;
QByteArray capturedCategory;
QStringList capturedLines;
QtMessageHandler previousHandler = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Read under the lock: a worker thread can log while the capture ends and clears it.
    QtMessageHandler next = nullptr;
    {
        const QMutexLocker locker(&capturedMutex);
        if (context.category && capturedCategory == context.category) {
            capturedLines.append(message);
            return;
        }
        next = previousHandler;
    }
    if (next)
        next(type, context, message);
}

} // namespace

LogCapture::LogCapture(const char* component)
{
    const QMutexLocker locker(&capturedMutex);
    capturedCategory = "zavovoz." + QByteArray(component).toLower();
    capturedLines.clear();
    previousHandler = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture()
{
    const QMutexLocker locker(&capturedMutex);
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    capturedCategory.clear();
}

QStringList LogCapture::lines() const
{
    const QMutexLocker locker(&capturedMutex);
    return capturedLines;
}

QStringList LogCapture::linesContaining(const QString& text) const
{
    const QMutexLocker locker(&capturedMutex);
    return capturedLines.filter(text);
}

void LogCapture::clear()
{
    const QMutexLocker locker(&capturedMutex);
    capturedLines.clear();
}

} // namespace zavovoz::testing
