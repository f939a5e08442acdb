#pragma once
// The "App" control of an app step: a card with the chosen app's icon, name and description
// that opens a menu of the offered apps when there is more than one, and a link to the chosen
// app's website. It only reports the pick; switching the step is the caller's work.
// Owned by its Qt parent; main thread.

#include "Automation/AutomationAppRegistry.h"
#include "DesignSystem/HoverButton.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace zavovoz {

class SheetButton;

// The card itself; hover only tracked when it opens a menu.
class AutomationAppSelectionCard : public HoverButton {
    Q_OBJECT
public:
    AutomationAppSelectionCard(
        const std::optional<AutomationAppDefinition>& app, bool showsMenu, QWidget* parent = nullptr);
    bool showsMenu() const { return m_showsMenu; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const bool m_showsMenu;
};

class AutomationAppSelectionView : public QWidget {
    Q_OBJECT
public:
    AutomationAppSelectionView(const std::optional<AutomationAppDefinition>& selectedApp,
        const QList<AutomationAppDefinition>& apps, std::function<void(const QString&)> onSelectApp,
        QWidget* parent = nullptr);

    AutomationAppSelectionCard* card() const { return m_card; }
    // The open menu of apps; none while closed.
    QMenu* menu() const { return m_menu; }
    // None without a website address.
    SheetButton* websiteLink() const { return m_link; }

private:
    void openMenu();

    const std::optional<AutomationAppDefinition> m_selected;
    const QList<AutomationAppDefinition> m_apps;
    const std::function<void(const QString&)> m_onSelectApp;
    AutomationAppSelectionCard* m_card;
    SheetButton* m_link = nullptr;
    QPointer<QMenu> m_menu;
};

} // namespace zavovoz
