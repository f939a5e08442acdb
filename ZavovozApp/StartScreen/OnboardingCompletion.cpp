#include "StartScreen/OnboardingCompletion.h"

#include <QSettings>

namespace zavovoz {

bool hasCompletedOnboarding(const QSettings& settings)
{
    return settings.value(QLatin1String(hasCompletedOnboardingKey), false).toBool();
}

void setHasCompletedOnboarding(QSettings& settings, bool completed)
{
    settings.setValue(QLatin1String(hasCompletedOnboardingKey), completed);
}

} // namespace zavovoz
