#pragma once
// A template card of the start screen's grid: icon tile over a one-line title and subtitle,
// filled and outlined by hover. Clicking anywhere runs the action once. Owned by its Qt parent;
// main thread.

#include "StartScreen/StartCardSurface.h"

#include <functional>
#include <optional>

namespace zavovoz {

class TemplateOptionCard : public StartCardSurface {
    Q_OBJECT
public:
    struct Content {
        QString title;
        QString subtitle;
        QString systemImage;
        ColorToken iconForeground;
        ColorToken iconFill;
        std::optional<QString> accessibilityID;
    };

    TemplateOptionCard(Content content, std::function<void()> action, QWidget* parent = nullptr);

    // The given identifier, or "start-screen-template-option-" and the title.
    static QString identifier(const Content& content);
    ColorToken fill(State state) const override;
    ColorToken outline(State state) const override;
};

} // namespace zavovoz
