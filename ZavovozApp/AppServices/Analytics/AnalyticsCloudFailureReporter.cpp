#include "AppServices/Analytics/AnalyticsCloudFailureReporter.h"

#include "AppServices/Analytics/AnalyticsService.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace zavovoz {

AnalyticsCloudFailureReporter::AnalyticsCloudFailureReporter(AnalyticsService& service)
    : m_service(service)
{
}

void AnalyticsCloudFailureReporter::captureCloudFailure(const cloud::CloudFailureReport& report)
{
    AnalyticsErrorOptions options;
    options.expected = report.expected;
    if (report.error.kind() == cloud::ZavovozCloudClientError::Kind::server)
        options.httpStatus = report.error.statusCode();
    options.properties = report.properties;
    const AnalyticsErrorSeverity severity
        = report.severity == QLatin1String("error") ? AnalyticsErrorSeverity::error : AnalyticsErrorSeverity::warning;
    AnalyticsService* service = &m_service;
    auto capture = [service, operation = report.operation, severity, error = report.error, options] {
        service->captureError(AnalyticsErrorArea::cloud, operation, severity, error, options);
    };
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    // Analytics belongs to the main thread; a request on the pool posts its report there and
    // goes on, so that no request ever waits for a busy or closing main thread.
    if (QThread::currentThread() == application->thread())
        capture();
    else
        QMetaObject::invokeMethod(application, std::move(capture), Qt::QueuedConnection);
}

} // namespace zavovoz
