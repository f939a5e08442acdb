#pragma once
// The 64-point strip across the top of an open project's workspace: the Tables / Automations
// section control in its centre, and on its trailing side the update badge (while an update
// is offered), the cloud refresh button (cloud projects only), Share, Local AI and the
// settings menu button. Its empty space drags the window and a double click there acts as
// the title bar's. The bar only reads the store, the window's navigation and the update controller;
// its buttons call the store or the window's actions.
//
// Made by the window (MainWindowView) and handed to the workspace split view as its top bar.
// The store, the window's navigation and the update controller outlive it. Owned by its Qt parent;
// main thread.

#include "DesignSystem/SheetSidebarBackground.h"
#include "Workspace/Toolbar/WorkspaceToolbarRules.h"

#include <functional>

class QHBoxLayout;

namespace zavovoz {

class SheetButton;
class SheetSegmentedControl;
class SpreadsheetStore;
class UpdateController;
class UpdateTitlebarAccessory;
class WorkspaceNavigation;

class WorkspaceTopBar : public SheetNavigationChromeBackground {
    Q_OBJECT
public:
    static constexpr int height = 64;

    // What the bar's buttons ask of the window; each may be empty.
    struct Actions {
        // The window's share flow (ProjectShareFlow::shareActiveProject).
        std::function<void()> share;
        // Shows the Local AI sheet.
        std::function<void()> showLocalAISetup;
        // Shows the settings page.
        std::function<void()> showSettings;
    };

    WorkspaceTopBar(SpreadsheetStore& store, WorkspaceNavigation& navigation, UpdateController& updates,
        Actions actions, QWidget* parent = nullptr);

    SheetSegmentedControl* sectionControl() const { return m_sections; }
    UpdateTitlebarAccessory* updateBadge() const { return m_updateBadge; }
    SheetButton* refreshButton() const { return m_refresh; }
    SheetButton* shareButton() const { return m_share; }
    SheetButton* localAIButton() const { return m_localAI; }
    QWidget* settingsMenuButton() const { return m_settings; }
    // The trailing group's items in order, only those shown.
    QList<QWidget*> trailingItems() const;

    // Reads the store again: enablement, help texts and the refresh button's presence.
    void refresh();

private:
    QWidget* makeSectionControl();
    QWidget* makeTrailing(UpdateController& updates);
    QWidget* makeSettingsMenuButton();

    SpreadsheetStore& m_store;
    WorkspaceNavigation& m_navigation;
    Actions m_actions;
    SheetSegmentedControl* m_sections;
    QHBoxLayout* m_trailing;
    UpdateTitlebarAccessory* m_updateBadge;
    SheetButton* m_refresh;
    SheetButton* m_share;
    SheetButton* m_localAI;
    QWidget* m_settings;
};

} // namespace zavovoz
