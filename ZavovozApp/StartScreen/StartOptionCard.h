#pragma once
// A card of the start screen's "Start" column: icon tile, one-line title and subtitle, and a
// chevron or a call to action. An accented card keeps its wash while hovered; only its outline
// follows the pointer. Clicking anywhere runs the action once. Owned by its Qt parent; main thread.

#include "StartScreen/StartCardSurface.h"

#include <functional>
#include <optional>

namespace zavovoz {

class SafeSymbol;

class StartOptionCard : public StartCardSurface {
    Q_OBJECT
public:
    struct Content {
        QString title;
        QString subtitle;
        QString systemImage;
        ColorToken iconForeground;
        ColorToken iconFill;
        bool isAccented = false;
        std::optional<QString> ctaText;
        std::optional<QString> accessibilityID;
    };

    StartOptionCard(Content content, std::function<void()> action, QWidget* parent = nullptr);

    const Content& cardContent() const { return m_content; }
    // The given identifier, or "start-screen-option-" and the title unchanged.
    static QString identifier(const Content& content);
    ColorToken fill(State state) const override;
    ColorToken outline(State state) const override;

protected:
    void hoverDidChange(bool hovered) override;

private:
    Content m_content;
    SafeSymbol* m_chevron = nullptr;
};

} // namespace zavovoz
