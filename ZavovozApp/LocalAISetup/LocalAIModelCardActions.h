#pragma once
// The trailing row of a model card: at most one of Cancel, Try Again, Install or Use, or the
// Active badge, plus the options menu (Unload, Remove) of an installed downloaded entry, as
// LocalAIModelCardRules decides. Each control calls one of the card's actions once per click.
// Owned by its Qt parent; main thread.

#include "LocalAISetup/LocalAIModelCardInputs.h"
#include "LocalAISetup/LocalAIModelCardRules.h"

#include <QWidget>

class QMenu;

namespace zavovoz {

class LocalAIModelCardActions : public QWidget {
    Q_OBJECT
public:
    explicit LocalAIModelCardActions(const LocalAIModelCardInputs& card, QWidget* parent = nullptr);

    // The control of a kind, or null when the row does not show it.
    QWidget* control(LocalAIModelCardControl kind) const;
    // The options menu, or null without one.
    QMenu* optionsMenu() const { return m_menu; }

private:
    QWidget* makeControl(const LocalAIModelCardInputs& card, LocalAIModelCardControl kind);

    QList<std::pair<LocalAIModelCardControl, QWidget*>> m_controls;
    QMenu* m_menu = nullptr;
};

} // namespace zavovoz
