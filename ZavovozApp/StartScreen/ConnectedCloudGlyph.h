#pragma once
// The header's mark of a connected cloud account: a check-marked cloud in a 28-point square
// whose tool tip is the account line; clicking runs the action (the settings page).
// Owned by its Qt parent; main thread.

#include "StartScreen/StartCardSurface.h"

#include <functional>

namespace zavovoz {

class ConnectedCloudGlyph : public StartCardSurface {
    Q_OBJECT
public:
    ConnectedCloudGlyph(const QString& message, std::function<void()> action, QWidget* parent = nullptr);

    // The message trimmed, or "Connected to Zavovoz Cloud" when that leaves nothing.
    static QString helpText(const QString& message);
    ColorToken fill(State state) const override;
    ColorToken outline(State state) const override;
};

} // namespace zavovoz
