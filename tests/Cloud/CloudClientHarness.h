#pragma once
// The cloud client against the fake service: the base URL variable pointed at the fake, the
// token, report and clock stand-ins, and operations run off the main thread (they block)
// while the main thread serves the fake. Main thread.

#include "Cloud/ZavovozCloudClient.h"
#include "Support/PoolTask.h"
#include "TestSupport/FakeCloudServer.h"

#include <QThreadPool>
#include <exception>
#include <functional>
#include <gtest/gtest.h>

namespace zavovoz::testing {

class CloudClientHarness : public ::testing::Test {
protected:
    void SetUp() override { pointAt(server.baseURL().toString()); }
    void TearDown() override { qunsetenv("ZAVOVOZ_CLOUD_API_BASE_URL"); }

    static void pointAt(const QString& base) { qputenv("ZAVOVOZ_CLOUD_API_BASE_URL", base.toUtf8()); }

    cloud::ZavovozCloudClient client(
        std::optional<QString> appVersion = QStringLiteral("2.5.0"), int timeout = 60'000) const
    {
        cloud::ZavovozCloudClient::Services services { tokens, reporter, clock, appVersion, timeout };
        return cloud::ZavovozCloudClient(services);
    }

    // Runs `work` on the pool while the fake answers; its result, or the failure it threw.
    template <class Work> auto run(Work work, std::exception_ptr* failure = nullptr) -> std::invoke_result_t<Work&>
    {
        using Result = std::invoke_result_t<Work&>;
        auto future = PoolTask::run(*QThreadPool::globalInstance(), std::move(work));
        EXPECT_TRUE(waitForCondition([&] { return future.isFinished(); }, 30'000));
        try {
            if constexpr (std::is_void_v<Result>) {
                future.waitForFinished();
                return;
            } else {
                return future.result();
            }
        } catch (...) {
            if (!failure)
                throw;
            *failure = std::current_exception();
        }
        if constexpr (!std::is_void_v<Result>)
            return Result {};
    }

    // The client error `work` ended with; fails the test when it ended otherwise.
    template <class Work> std::optional<cloud::ZavovozCloudClientError> clientError(Work work)
    {
        std::exception_ptr failure;
        run(std::move(work), &failure);
        try {
            if (failure)
                std::rethrow_exception(failure);
            ADD_FAILURE() << "no failure";
        } catch (const cloud::ZavovozCloudClientError& error) {
            return error;
        } catch (const std::exception& other) {
            ADD_FAILURE() << "another failure: " << other.what();
        }
        return std::nullopt;
    }

    FakeCloudServer server;
    std::shared_ptr<FakeCloudSessionTokens> tokens = std::make_shared<FakeCloudSessionTokens>();
    std::shared_ptr<RecordingCloudFailureReporter> reporter = std::make_shared<RecordingCloudFailureReporter>();
    std::shared_ptr<SteppingCloudWaitClock> clock = std::make_shared<SteppingCloudWaitClock>();
};

} // namespace zavovoz::testing
