#pragma once
// The small building blocks of the settings page and its account card: the page header, a
// hint with an info symbol, a titled message, a label and value line, the card divider, a
// section (caption over an outlined card) and the round avatar with initials.
// Each returns a new widget owned by `parent`; main thread.

#include <QString>
#include <QWidget>
#include <functional>

namespace zavovoz {

class SettingsBlocks {
public:
    // "Back" over "Settings" and `detail`; the back button ("settings-back-button") runs
    // `closeAction`.
    static QWidget* header(const QString& detail, std::function<void()> closeAction, QWidget* parent);
    static QWidget* hint(const QString& text, QWidget* parent);
    static QWidget* inlineMessage(const QString& title, const QString& detail, QWidget* parent);
    // The value is selectable and aligned to the trailing edge.
    static QWidget* detailRow(const QString& label, const QString& value, QWidget* parent);
    static QWidget* cardDivider(QWidget* parent);
    // The caption over a card holding `content` (padded 16, outlined, radius 8).
    static QWidget* section(const QString& caption, QWidget* content, QWidget* parent);
    // 44 by 44, hidden from accessibility.
    static QWidget* avatar(const QString& initials, QWidget* parent);
    // An outlined panel on the page colour, radius 8 (the settings cards, the onboarding choices).
    static QWidget* outlinedCard(QWidget* parent);
    // A scrolled page's widget: the page colour under everything, also where the content ends.
    // Without a parent: the scroll area takes it.
    static QWidget* pageBackground();
};

} // namespace zavovoz
