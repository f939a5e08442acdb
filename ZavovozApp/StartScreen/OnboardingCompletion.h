#pragma once
// Whether first-run onboarding is done: one flag in the application's settings, shared by
// every window and kept across launches.

class QSettings;

namespace zavovoz {

inline constexpr const char* hasCompletedOnboardingKey = "Zavovoz.hasCompletedOnboarding";

// False while the key is absent.
bool hasCompletedOnboarding(const QSettings& settings);
void setHasCompletedOnboarding(QSettings& settings, bool completed);

} // namespace zavovoz
