#pragma once
// The signed-in cloud account, as far as the store reads it: its e-mail and names, whether it
// administers its organisation and how far its onboarding has come.
// A value; copy freely, any thread.

#include <QString>
#include <optional>

namespace zavovoz {

struct ZavovozCloudAccount {
    QString userEmail;
    std::optional<QString> displayName;
    std::optional<QString> organizationName;
    bool isAdmin = false;
    bool onboardingComplete = false;
    bool onboardingRequired = false;

    // Onboarding completed, not asked for again, and a team chosen: nothing left to set up.
    bool hasFinishedCloudSetup() const
    {
        return onboardingComplete && !onboardingRequired && organizationName.has_value();
    }

    friend bool operator==(const ZavovozCloudAccount&, const ZavovozCloudAccount&) = default;
};

} // namespace zavovoz
