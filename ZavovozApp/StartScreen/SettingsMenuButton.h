#pragma once
// The gear button at the trailing end of a window's header ("settings-menu-button"): a click
// opens the menu "Settings", optionally an "Export" submenu (CSV, Excel), and "Finish Cloud
// Setup" while the signed-in account has not finished its setup. The entries are worked out
// from the store each time the menu opens. Only the 32-point gear is drawn; the menu opens
// under a label area `menuAnchorWidth` wide that ends at the gear's trailing edge.
// Owned by its header; main thread. The store outlives it.

#include <QWidget>
#include <functional>

class QMenu;

namespace zavovoz {

class SpreadsheetStore;

class SettingsMenuButton : public QWidget {
    Q_OBJECT
public:
    enum class ExportActions { hidden, shown };

    static constexpr const char* accessibilityIdentifier = "settings-menu-button";
    static constexpr int gearSide = 32;

    SettingsMenuButton(SpreadsheetStore& store, ExportActions showsExportActions, std::function<void()> settingsAction,
        int menuAnchorWidth, QWidget* parent = nullptr);

    // A new menu with the entries that hold now; owned by `parent`.
    QMenu* makeMenu(QWidget* parent) const;
    // Where the menu opens, in global coordinates: under the leading end of the label area.
    QPoint menuPosition() const;
    // The menu while it is open.
    QMenu* openMenu() const { return m_menu; }
    int menuAnchorWidth() const { return m_menuAnchorWidth; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showMenu();

    SpreadsheetStore& m_store;
    ExportActions m_showsExportActions;
    std::function<void()> m_settingsAction;
    int m_menuAnchorWidth;
    bool m_pressed = false;
    QMenu* m_menu = nullptr;
};

} // namespace zavovoz
