#include "Workspace/MainWindowRoute.h"

#include <gtest/gtest.h>

namespace zavovoz {
namespace {

TEST(MainWindowRouteTest, TheFirstMatchingConditionWins)
{
    struct Case {
        MainWindowRouteInputs inputs;
        MainWindowRoute expected;
    };
    const Case cases[] = {
        { { true, false, true, true }, MainWindowRoute::settingsPage },
        { { false, false, true, false }, MainWindowRoute::onboarding },
        { { false, true, true, true }, MainWindowRoute::workspace },
        { { false, true, false, true }, MainWindowRoute::zadStartPage },
        { { false, true, false, false }, MainWindowRoute::startScreen },
    };
    for (const Case& c : cases)
        EXPECT_EQ(selectMainWindowRoute(c.inputs), c.expected);
}

} // namespace
} // namespace zavovoz
