#pragma once
// The cloud clients' failure reports handed to product analytics: each report becomes one
// exception event of the analytics service (which sends it only once analytics has started
// with a project token and error capture is on), on the main thread. Any thread may report;
// the report is handed over without waiting for the main thread to take it.

#include "Cloud/CloudServices.h"

namespace zavovoz {

class AnalyticsService;

class AnalyticsCloudFailureReporter final : public cloud::CloudFailureReporter {
public:
    // `service` outlives the reporter; the application's is AnalyticsService::shared().
    explicit AnalyticsCloudFailureReporter(AnalyticsService& service);

    void captureCloudFailure(const cloud::CloudFailureReport& report) override;

private:
    AnalyticsService& m_service;
};

} // namespace zavovoz
