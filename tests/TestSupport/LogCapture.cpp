#include "TestSupport/LogCapture.h"

#include <QtGlobal>

namespace zavovoz::testing {

namespace {

QByteArray capturedCategory;
QStringList capturedLines;
QtMessageHandler previousHandler = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && capturedCategory == context.category) {
        capturedLines.append(message);
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

LogCapture::LogCapture(const char* component)
{
    capturedCategory = "zavovoz." + QByteArray(component).toLower();
    capturedLines.clear();
    previousHandler = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    capturedCategory.clear();
}

const QStringList& LogCapture::lines() const { return capturedLines; }

QStringList LogCapture::linesContaining(const QString& text) const { return capturedLines.filter(text); }

void LogCapture::clear() { capturedLines.clear(); }

} // namespace zavovoz::testing
