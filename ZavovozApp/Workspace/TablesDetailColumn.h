#pragma once
// The tables side of the workspace's detail card: the view bar, a 1-point divider, and below
// it the opening placeholder while a project is being opened, else the view router on the
// coordinator's table and view. The view bar is disabled while opening.
// Made by the split view; the store and the coordinator outlive it; main thread only.

#include "Workspace/ZavovozViewRouter.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace zavovoz {

class ProjectOpeningView;
class SpreadsheetStore;
class ViewControlBarView;
class ZavovozNavigationCoordinator;

class TablesDetailColumn : public QWidget {
    Q_OBJECT
public:
    TablesDetailColumn(SpreadsheetStore& store, ZavovozNavigationCoordinator& navigation,
        ZavovozViewRouter::OpenRecordEditor openRecordEditor, QWidget* parent = nullptr);

    // Handed to the router, now and whenever it is made again.
    void setOpenKanbanRecordSheet(ZavovozViewRouter::OpenKanbanRecordSheet open);

    ViewControlBarView* viewControlBar() const { return m_viewControlBar; }
    // Exactly one of the two is present.
    ZavovozViewRouter* router() const { return m_router; }
    ProjectOpeningView* openingView() const;

private:
    void showContent();
    void followSelection();

    SpreadsheetStore& m_store;
    ZavovozNavigationCoordinator& m_navigation;
    ZavovozViewRouter::OpenRecordEditor m_openRecordEditor;
    ZavovozViewRouter::OpenKanbanRecordSheet m_openKanbanRecordSheet;
    QVBoxLayout* m_layout = nullptr;
    ViewControlBarView* m_viewControlBar = nullptr;
    QPointer<ZavovozViewRouter> m_router;
    QPointer<ProjectOpeningView> m_openingView;
};

} // namespace zavovoz
