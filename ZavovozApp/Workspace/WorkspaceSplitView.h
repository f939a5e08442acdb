#pragma once
// The body of a project window while a project is open: the sidebar column (tables sidebar, or
// the automations sidebar in the automations workspace), then the main column of top bar,
// cloud banners, detail card and status bar. The detail card holds both workspaces for as
// long as the split view lives and shows only the one the coordinator selects, so each keeps
// its state across a switch; the hidden one takes no input. The top 64 points of the sidebar
// act as the window's title bar. It also reports which workspace screen is on view.
// Made by the main window, which owns it; the store and the coordinator outlive it; main
// thread only.

#include "AppServices/Analytics/AnalyticsScreen.h"
#include "AutomationsWorkspace/AutomationsWorkspaceDetailView.h"
#include "Model/SheetViewType.h"
#include "Workspace/ZavovozNavigationCoordinator.h"
#include "Workspace/ZavovozViewRouter.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QStackedLayout;
class QVBoxLayout;

namespace zavovoz {

class AutomationsNavigation;
class SpreadsheetStore;
class TablesDetailColumn;
class WindowChromeDoubleClickArea;

class WorkspaceSplitView : public QWidget {
    Q_OBJECT
public:
    static constexpr int titleAreaHeight = 64;

    struct ScreenReport {
        AnalyticsScreen screen;
        QMap<QString, QString> properties;
        friend bool operator==(const ScreenReport&, const ScreenReport&) = default;
    };
    using ScreenReporter = std::function<void(const ScreenReport&)>;

    // Builds one sidebar for the given workspace; the default makes the tables and automations
    // sidebars of the store and the coordinator.
    using SidebarFactory = std::function<QWidget*(WorkspaceRoute route, QWidget* parent)>;

    // Takes `topBar` and `statusBar` (either may be null) as children.
    WorkspaceSplitView(SpreadsheetStore& store, ZavovozNavigationCoordinator& navigation, bool showsSidebar,
        QWidget* topBar, QWidget* statusBar, ZavovozViewRouter::OpenRecordEditor openRecordEditor,
        QWidget* parent = nullptr);

    // The reports of one screen change: the automations workspace, or the tables workspace
    // and then the screen of the active view's type.
    static QList<ScreenReport> workspaceScreenReports(WorkspaceRoute route, SheetViewType viewType);
    // Where the kanban board opens its record sheet (the window's record dialog).
    void setOpenKanbanRecordSheet(ZavovozViewRouter::OpenKanbanRecordSheet open);
    // Where reports go; analytics by default.
    void setScreenReporter(ScreenReporter reporter) { m_reportScreen = std::move(reporter); }
    // Replaces the sidebars (the current one is rebuilt at once).
    void setSidebarFactory(SidebarFactory factory);

    QWidget* sidebarColumn() const { return m_sidebarColumn; }
    QWidget* sidebar() const { return m_sidebar; }
    WindowChromeDoubleClickArea* titleArea() const { return m_titleArea; }
    // Where the cloud banners go, under the top bar.
    QWidget* bannerArea() const { return m_bannerArea; }
    QWidget* topBar() const { return m_topBar; }
    QWidget* statusBar() const { return m_statusBar; }
    TablesDetailColumn* tablesDetail() const { return m_tablesDetail; }
    AutomationsWorkspaceDetailView* automationsDetail() const { return m_automationsDetail; }
    // The workspace the card shows now.
    QWidget* visibleWorkspace() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showWorkspace();
    void rebuildSidebar();
    void updateSidebarEnabled();
    void placeTitleArea();
    void trackWorkspaceScreen();
    SheetViewType activeViewType() const;
    QWidget* makeDetailCard();

    SpreadsheetStore& m_store;
    ZavovozNavigationCoordinator& m_navigation;
    AutomationsNavigation* m_automationsNavigation;
    bool m_showsSidebar;
    ZavovozViewRouter::OpenRecordEditor m_openRecordEditor;
    ZavovozViewRouter::OpenKanbanRecordSheet m_openKanbanRecordSheet;
    ScreenReporter m_reportScreen;
    SidebarFactory m_makeSidebar;

    QWidget* m_sidebarColumn = nullptr;
    QVBoxLayout* m_sidebarLayout = nullptr;
    QPointer<QWidget> m_sidebar;
    std::optional<WorkspaceRoute> m_sidebarRoute;
    WindowChromeDoubleClickArea* m_titleArea = nullptr;
    QWidget* m_topBar = nullptr;
    QWidget* m_bannerArea = nullptr;
    QWidget* m_statusBar = nullptr;
    QStackedLayout* m_workspaces = nullptr;
    TablesDetailColumn* m_tablesDetail = nullptr;
    AutomationsWorkspaceDetailView* m_automationsDetail = nullptr;
    bool m_didAppear = false;
    SheetViewType m_lastViewType = SheetViewType::grid;
};

} // namespace zavovoz
