#include "StartScreen/OnboardingCompletion.h"

#include "TestSupport/TemporaryFolder.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace zavovoz {
namespace {

TEST(OnboardingCompletionTest, AbsentKeyMeansNotDoneAndTheFlagIsKeptInTheSettingsFile)
{
    testing::TemporaryFolder folder;
    const QString path = folder.filePath(QStringLiteral("defaults.ini"));
    {
        QSettings settings(path, QSettings::IniFormat);
        EXPECT_FALSE(hasCompletedOnboarding(settings));
        setHasCompletedOnboarding(settings, true);
    }
    QSettings reread(path, QSettings::IniFormat);
    EXPECT_TRUE(hasCompletedOnboarding(reread));
    setHasCompletedOnboarding(reread, false);
    EXPECT_FALSE(hasCompletedOnboarding(reread));
}

} // namespace
} // namespace zavovoz
