/*
 * Fills the space below the view bar with either the opening placeholder or the view router, and
 * swaps them when the project library starts or finishes opening a project. The router does not
 * survive an opening: it is built again from the coordinator's current selection and the callbacks
 * kept here. In between, selection changes are passed to the living router.
 */
#include "Workspace/TablesDetailColumn.h"

#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Workspace/ProjectOpeningView.h"
#include "Workspace/ViewBar/ViewControlBarView.h"
#include "Workspace/ViewBar/ViewRuleParts.h"
#include "Workspace/ZavovozNavigationCoordinator.h"

#include <QVBoxLayout>

namespace zavovoz {

TablesDetailColumn::TablesDetailColumn(SpreadsheetStore& store, ZavovozNavigationCoordinator& navigation,
    ZavovozViewRouter::OpenRecordEditor openRecordEditor, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_navigation(navigation)
    , m_openRecordEditor(std::move(openRecordEditor))
{
    setObjectName(QStringLiteral("tables-detail-column"));
    setMinimumWidth(0);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_viewControlBar = new ViewControlBarView(store, navigation, this);
    m_layout->addWidget(m_viewControlBar);
    m_layout->addWidget(ViewRuleParts::divider(this));

    connect(
        &store.projectLibrary(), &ProjectLibraryModel::isProjectOpeningChanged, this, &TablesDetailColumn::showContent);
    connect(
        &navigation, &ZavovozNavigationCoordinator::tablesSelectionChanged, this, &TablesDetailColumn::followSelection);
    // The signal reports only changes, so the first content has to be made by hand.
    showContent();
}

ProjectOpeningView* TablesDetailColumn::openingView() const { return m_openingView.data(); }

void TablesDetailColumn::showContent()
{
    const bool opening = m_store.projectLibrary().isProjectOpening();
    m_viewControlBar->setEnabled(!opening);
    if (opening) {
        // Deleted at once rather than later: that takes the widget out of the layout and clears
        // the QPointer, which the tests here and in followSelection rely on. Deleting null does
        // nothing.
        delete m_router.data();
        if (!m_openingView) {
            m_openingView = new ProjectOpeningView(this);
            m_layout->addWidget(m_openingView, 1);
        }
        return;
    }
    delete m_openingView.data();
    if (!m_router) {
        const TablesNavigationSelection& selection = m_navigation.tablesSelection();
        // The editor callback is passed without being moved, because the next router needs it too.
        m_router = new ZavovozViewRouter(m_store, selection.tableID, selection.viewID, m_openRecordEditor, this);
        m_router->setOpenKanbanRecordSheet(m_openKanbanRecordSheet);
        m_layout->addWidget(m_router, 1);
    }
}

void TablesDetailColumn::followSelection()
{
    // Nothing is lost by skipping a change while opening, since showContent reads the selection
    // when it makes the router.
    if (!m_router)
        return;
    const TablesNavigationSelection& selection = m_navigation.tablesSelection();
    m_router->setSelection(selection.tableID, selection.viewID);
}

void TablesDetailColumn::setOpenKanbanRecordSheet(ZavovozViewRouter::OpenKanbanRecordSheet open)
{
    // Kept even when a router takes it now, because that router is replaced after the next
    // opening.
    m_openKanbanRecordSheet = std::move(open);
    if (m_router)
        m_router->setOpenKanbanRecordSheet(m_openKanbanRecordSheet);
}

} // namespace zavovoz
