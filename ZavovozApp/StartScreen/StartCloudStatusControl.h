#pragma once
// The header's cloud account button for every state but connected and checking (for which it
// is hidden): sign in, finish setup or retry an unavailable cloud, in the state's tint, with the
// account line as its tool tip. Clicking runs the setup action. Owned by its Qt parent; main thread.

#include "StartScreen/StartCardSurface.h"
#include "Store/Cloud/StartScreenCloudStatus.h"

#include <functional>
#include <optional>

namespace zavovoz {

class StartCloudStatusControl : public StartCardSurface {
    Q_OBJECT
public:
    struct Config {
        QString title;
        QString icon;
        ColorToken tint;
        QString help;
        friend bool operator==(const Config&, const Config&) = default;
    };

    StartCloudStatusControl(
        const StartScreenCloudStatus& status, std::function<void()> setupAction, QWidget* parent = nullptr);

    // None for connected and checking: the control shows nothing then.
    static std::optional<Config> configuration(const StartScreenCloudStatus& status);
    const std::optional<Config>& config() const { return m_config; }
    ColorToken fill(State state) const override;
    ColorToken outline(State state) const override;

private:
    std::optional<Config> m_config;
};

} // namespace zavovoz
