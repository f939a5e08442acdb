#include "Workspace/WorkspaceSplitView.h"

#include "AppServices/Analytics/AnalyticsService.h"
#include "AutomationsWorkspace/AutomationsSidebarView.h"
#include "AutomationsWorkspace/AutomationsWorkspaceDetailView.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/WindowChromeDoubleClickArea.h"
#include "Model/SheetView.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Workspace/CoordinatorAutomationsNavigation.h"
#include "Workspace/MainWindowPlaceholders.h"
#include "Workspace/TablesDetailColumn.h"
#include "Workspace/TablesSidebarView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QTimer>

namespace zavovoz {

namespace {

// The card's rounded frame, drawn over its content: the corners outside the rounded shape in
// the surrounding chrome colour, then the 1-point border.
class CardFrame : public QWidget {
public:
    CardFrame(int radius, QWidget* parent)
        : QWidget(parent)
        , m_radius(radius)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        Appearance::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_radius > 0) {
            QPainterPath outside;
            outside.addRect(QRectF(rect()));
            QPainterPath inside;
            inside.addRoundedRect(bounds, m_radius, m_radius);
            painter.fillPath(outside.subtracted(inside), DesignTokens::sidebarBackground.resolved());
        }
        painter.setPen(QPen(DesignTokens::border.resolved(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds, m_radius, m_radius);
    }

private:
    int m_radius;
};

class DetailCard : public QWidget {
public:
    DetailCard(int radius, QWidget* parent)
        : QWidget(parent)
        , m_frame(new CardFrame(radius, this))
    {
        setObjectName(QStringLiteral("workspace-detail-card"));
        Appearance::repaintOnChange(this);
    }

    void raiseFrame() { m_frame->raise(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DesignTokens::appBackground.resolved());
    }
    void resizeEvent(QResizeEvent*) override
    {
        m_frame->setGeometry(rect());
        m_frame->raise();
    }

private:
    CardFrame* m_frame;
};

} // namespace

WorkspaceSplitView::WorkspaceSplitView(SpreadsheetStore& store, ZavovozNavigationCoordinator& navigation,
    bool showsSidebar, QWidget* topBar, QWidget* statusBar, ZavovozViewRouter::OpenRecordEditor openRecordEditor,
    QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_navigation(navigation)
    , m_automationsNavigation(new CoordinatorAutomationsNavigation(navigation, this))
    , m_showsSidebar(showsSidebar)
    , m_openRecordEditor(std::move(openRecordEditor))
    , m_reportScreen(
          [](const ScreenReport& report) { AnalyticsService::shared().trackScreen(report.screen, report.properties); })
    , m_makeSidebar([this](WorkspaceRoute route, QWidget* parent) -> QWidget* {
        if (route == WorkspaceRoute::tables)
            return new TablesSidebarView(m_store, m_navigation, parent);
        return new AutomationsSidebarView(m_store, *m_automationsNavigation, titleAreaHeight + 16, parent);
    })
{
    setObjectName(QStringLiteral("workspace-split-view"));
    setMinimumWidth(0);
    Appearance::repaintOnChange(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    if (m_showsSidebar) {
        m_sidebarColumn = new QWidget(this);
        m_sidebarColumn->setObjectName(QStringLiteral("workspace-sidebar-column"));
        m_sidebarLayout = new QVBoxLayout(m_sidebarColumn);
        m_sidebarLayout->setContentsMargins(0, 0, 0, 0);
        m_sidebarLayout->setSpacing(0);
        m_titleArea = new WindowChromeDoubleClickArea(m_sidebarColumn);
        m_titleArea->setObjectName(QStringLiteral("workspace-sidebar-title-area"));
        row->addWidget(m_sidebarColumn);
    }

    auto* mainColumn = new QWidget(this);
    mainColumn->setObjectName(QStringLiteral("workspace-main-column"));
    mainColumn->setMinimumWidth(0);
    auto* column = new QVBoxLayout(mainColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_topBar = topBar ? topBar : new MainWindowPlaceholderStrip(QStringLiteral("workspace-top-bar"), QString(), 64);
    column->addWidget(m_topBar);
    m_bannerArea = new QWidget(mainColumn);
    m_bannerArea->setObjectName(QStringLiteral("workspace-banner-area"));
    auto* banners = new QVBoxLayout(m_bannerArea);
    banners->setContentsMargins(0, 0, 0, 0);
    banners->setSpacing(0);
    column->addWidget(m_bannerArea);

    auto* cardHolder = new QWidget(mainColumn);
    auto* cardInsets = new QVBoxLayout(cardHolder);
    const int side = m_showsSidebar ? 12 : 0;
    cardInsets->setContentsMargins(side, 12, side, 8);
    cardInsets->addWidget(makeDetailCard());
    column->addWidget(cardHolder, 1);
    m_statusBar = statusBar ? statusBar : new MainWindowPlaceholderStrip(QStringLiteral("status-bar"), QString(), 28);
    column->addWidget(m_statusBar);
    row->addWidget(mainColumn, 1);

    connect(&navigation, &ZavovozNavigationCoordinator::workspaceChanged, this, [this] {
        showWorkspace();
        trackWorkspaceScreen();
    });
    connect(&store.projectLibrary(), &ProjectLibraryModel::isProjectOpeningChanged, this,
        &WorkspaceSplitView::updateSidebarEnabled);
    m_lastViewType = activeViewType();
    connect(&store, &SpreadsheetStore::workbookChanged, this, [this] {
        const SheetViewType type = activeViewType();
        if (type == m_lastViewType)
            return;
        m_lastViewType = type;
        trackWorkspaceScreen();
    });
    showWorkspace();
}

QWidget* WorkspaceSplitView::makeDetailCard()
{
    auto* card = new DetailCard(m_showsSidebar ? 8 : 0, this);
    m_workspaces = new QStackedLayout(card);
    // Inside the 1-point border.
    m_workspaces->setContentsMargins(1, 1, 1, 1);
    m_tablesDetail = new TablesDetailColumn(m_store, m_navigation, m_openRecordEditor, card);
    m_tablesDetail->setOpenKanbanRecordSheet(m_openKanbanRecordSheet);
    m_workspaces->addWidget(m_tablesDetail);
    m_automationsDetail = new AutomationsWorkspaceDetailView(m_store, *m_automationsNavigation, card);
    m_workspaces->addWidget(m_automationsDetail);
    card->raiseFrame();
    return card;
}

void WorkspaceSplitView::setSidebarFactory(SidebarFactory factory)
{
    m_makeSidebar = std::move(factory);
    m_sidebarRoute.reset();
    rebuildSidebar();
}

QWidget* WorkspaceSplitView::visibleWorkspace() const { return m_workspaces->currentWidget(); }

void WorkspaceSplitView::showWorkspace()
{
    // The hidden side stays alive; a hidden widget takes no input and leaves the
    // accessibility tree.
    const bool tables = m_navigation.workspace() == WorkspaceRoute::tables;
    m_workspaces->setCurrentWidget(tables ? static_cast<QWidget*>(m_tablesDetail) : m_automationsDetail);
    rebuildSidebar();
}

void WorkspaceSplitView::rebuildSidebar()
{
    if (!m_showsSidebar)
        return;
    const WorkspaceRoute route = m_navigation.workspace();
    if (m_sidebar && m_sidebarRoute == route) {
        updateSidebarEnabled();
        return;
    }
    delete m_sidebar.data();
    m_sidebar = m_makeSidebar(route, m_sidebarColumn);
    m_sidebarRoute = route;
    m_sidebarLayout->addWidget(m_sidebar, 1);
    updateSidebarEnabled();
    placeTitleArea();
}

void WorkspaceSplitView::updateSidebarEnabled()
{
    if (!m_sidebar)
        return;
    // The automations sidebar never waits for an opening project.
    const bool opening = m_store.projectLibrary().isProjectOpening();
    m_sidebar->setEnabled(!(opening && m_navigation.workspace() == WorkspaceRoute::tables));
}

void WorkspaceSplitView::placeTitleArea()
{
    if (!m_titleArea)
        return;
    m_titleArea->setGeometry(0, 0, m_sidebarColumn->width(), titleAreaHeight);
    m_titleArea->raise();
}

void WorkspaceSplitView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The column has its width only after the layout ran.
    QTimer::singleShot(0, this, &WorkspaceSplitView::placeTitleArea);
}

void WorkspaceSplitView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::sidebarBackground.resolved());
}

void WorkspaceSplitView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeTitleArea();
    if (m_didAppear)
        return;
    m_didAppear = true;
    // The automations' detail comes on screen with the workspace even while the tables are in
    // front of it, which its place in the stack would otherwise put off until it is shown.
    m_automationsDetail->appear();
    trackWorkspaceScreen();
}

SheetViewType WorkspaceSplitView::activeViewType() const { return m_store.workbook().activeSheet().activeView().type; }

QList<WorkspaceSplitView::ScreenReport> WorkspaceSplitView::workspaceScreenReports(
    WorkspaceRoute route, SheetViewType viewType)
{
    if (route == WorkspaceRoute::automations)
        return { { AnalyticsScreen::workspaceAutomations,
            { { QStringLiteral("workspace_section"), QStringLiteral("automations") } } } };
    const QMap<QString, QString> properties { { QStringLiteral("workspace_section"), QStringLiteral("tables") },
        { QStringLiteral("view_type"), rawValue(viewType) } };
    AnalyticsScreen viewScreen = AnalyticsScreen::gridView;
    switch (viewType) {
    case SheetViewType::grid:
        viewScreen = AnalyticsScreen::gridView;
        break;
    case SheetViewType::kanban:
        viewScreen = AnalyticsScreen::kanbanView;
        break;
    case SheetViewType::gallery:
        viewScreen = AnalyticsScreen::galleryView;
        break;
    case SheetViewType::calendar:
        viewScreen = AnalyticsScreen::calendarView;
        break;
    }
    return { { AnalyticsScreen::workspaceTables, properties }, { viewScreen, properties } };
}

void WorkspaceSplitView::trackWorkspaceScreen()
{
    // The values of the moment of the change are reported, after pending work has run.
    const QList<ScreenReport> reports = workspaceScreenReports(m_navigation.workspace(), activeViewType());
    QTimer::singleShot(0, this, [this, reports] {
        for (const ScreenReport& report : reports)
            m_reportScreen(report);
    });
}

void WorkspaceSplitView::setOpenKanbanRecordSheet(ZavovozViewRouter::OpenKanbanRecordSheet open)
{
    m_openKanbanRecordSheet = std::move(open);
    if (m_tablesDetail)
        m_tablesDetail->setOpenKanbanRecordSheet(m_openKanbanRecordSheet);
}

} // namespace zavovoz
