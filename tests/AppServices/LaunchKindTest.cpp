/*
 * Runs a table of command lines through both launch predicates and compares each row with two
 * expected answers, so a launch can be automated without being a self-check.
 */
#include "AppServices/LaunchKind.h"

#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

TEST(LaunchKindTest, SelfChecksAreAutomatedButNotEveryAutomatedLaunchIsASelfCheck)
{
    struct Case {
        QStringList arguments;
        bool selfCheck;
        bool automated;
    };
    // A self-check flag counts only as a whole argument: --local-ai-smoke-test expects true twice,
    // the same text with -extra expects false twice. Verification flags go by their beginning, so
    // the bare --zavovoz-verification- is already automated, while one leading dash instead of two
    // is not.
    const QList<Case> cases {
        { {}, false, false },
        { { QStringLiteral("/home/me/data.csv"), QStringLiteral("zavovoz:cloud-refresh") }, false, false },
        { { QStringLiteral("--repository-smoke-test") }, true, true },
        { { QStringLiteral("--repository-smoke-check") }, true, true },
        { { QStringLiteral("--batch-bottleneck-benchmark") }, true, true },
        { { QStringLiteral("--google-sheets-import-smoke-test"), QStringLiteral("https://x") }, true, true },
        { { QStringLiteral("--automation-ai-smoke-test") }, true, true },
        { { QStringLiteral("--local-ai-smoke-test") }, true, true },
        { { QStringLiteral("--cloud-sharing-diagnostics") }, false, true },
        { { QStringLiteral("--zavovoz-verification-root"), QStringLiteral("/tmp/v") }, false, true },
        { { QStringLiteral("--zavovoz-verification-") }, false, true },
        { { QStringLiteral("--local-ai-smoke-test-extra") }, false, false },
        { { QStringLiteral("-zavovoz-verification-root") }, false, false },
    };
    for (const Case& c : cases) {
        // All rows share these two lines, so the joined arguments tell which row failed.
        EXPECT_EQ(LaunchKind::isSelfCheckLaunch(c.arguments), c.selfCheck) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(LaunchKind::isAutomatedLaunch(c.arguments), c.automated) << c.arguments.join(u' ').toStdString();
    }
}

} // namespace
