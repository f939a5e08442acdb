#include "Workspace/Toolbar/WorkspaceTopBar.h"

#include "AppServices/Updates/UpdateTitlebarAccessory.h"
#include "DesignSystem/Controls/SheetSegmentedControl.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/WindowChromeDoubleClickArea.h"
#include "StartScreen/SettingsMenuButton.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Services/LocalModelServices.h"
#include "Workspace/Navigation/WorkspaceNavigation.h"
#include "Workspace/Toolbar/ToolbarChromeButton.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>

namespace zavovoz {
namespace {

QVariant sectionValue(SpreadsheetWorkspaceSection section) { return QVariant::fromValue(int(section)); }

QVariant selectionOf(const WorkspaceNavigation& navigation)
{
    return sectionValue(navigation.workspace() == WorkspaceRoute::automations ? SpreadsheetWorkspaceSection::automations
                                                                              : SpreadsheetWorkspaceSection::data);
}

// Keeps the window-drag area under the bar's controls, as large as the bar.
class DragAreaFollower : public QObject {
public:
    DragAreaFollower(QWidget* bar, QWidget* area)
        : QObject(bar)
        , m_area(area)
    {
        bar->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            m_area->setGeometry(QRect(QPoint(0, 0), static_cast<QResizeEvent*>(event)->size()));
            m_area->lower();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_area;
};

} // namespace

WorkspaceTopBar::WorkspaceTopBar(SpreadsheetStore& store, WorkspaceNavigation& navigation, UpdateController& updates,
    Actions actions, QWidget* parent)
    : SheetNavigationChromeBackground(parent)
    , m_store(store)
    , m_navigation(navigation)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("top-bar"));
    setAccessibleName(QStringLiteral("top-bar"));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* dragArea = new WindowChromeDoubleClickArea(this);
    new DragAreaFollower(this, dragArea);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(16);
    // The two side columns share the room alike whatever they hold, so the control stays in
    // the middle of the bar.
    auto* leading = new QWidget(this);
    leading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(leading, 1);

    row->addWidget(makeSectionControl(), 0, Qt::AlignVCenter);
    row->addWidget(makeTrailing(updates), 1);

    CloudSessionModel& session = store.cloudSession();
    for (auto signal :
        { &CloudSessionModel::activeZavovozCloudProjectChanged, &CloudSessionModel::zavovozCloudConflictStateChanged,
            &CloudSessionModel::isZavovozCloudSyncingChanged, &CloudSessionModel::isZavovozCloudRefreshingChanged })
        connect(&session, signal, this, &WorkspaceTopBar::refresh);
    connect(&store, &SpreadsheetStore::isDirtyChanged, this, &WorkspaceTopBar::refresh);
    connect(&store, &SpreadsheetStore::projectDirtySetChanged, this, &WorkspaceTopBar::refresh);
    connect(&store.projectLibrary(), &ProjectLibraryModel::isProjectOpeningChanged, this, &WorkspaceTopBar::refresh);
    // The Local AI button's title and help follow an install as it starts, runs and ends.
    store.modelInstaller().onInstallStateChange(this, [this] { refresh(); });
    refresh();
}

QWidget* WorkspaceTopBar::makeSectionControl()
{
    m_sections = new SheetSegmentedControl(
        { { sectionValue(SpreadsheetWorkspaceSection::data), QStringLiteral("Tables") },
            { sectionValue(SpreadsheetWorkspaceSection::automations), QStringLiteral("Automations") } },
        selectionOf(m_navigation), 30, this);
    m_sections->setObjectName(QStringLiteral("workspace-section-control"));
    m_sections->setAccessibleName(QStringLiteral("Workspace"));
    m_sections->setFixedWidth(260);
    connect(m_sections, &SheetSegmentedControl::selectionWritten, this, [this](const QVariant& option) {
        m_navigation.selectWorkspace(option.toInt() == int(SpreadsheetWorkspaceSection::automations)
                ? WorkspaceRoute::automations
                : WorkspaceRoute::tables);
    });
    connect(&m_navigation, &WorkspaceNavigation::workspaceChanged, this,
        [this] { m_sections->setSelection(selectionOf(m_navigation)); });
    return m_sections;
}

// The update badge, Refresh, Share, Local AI and the settings menu, from the right end.
QWidget* WorkspaceTopBar::makeTrailing(UpdateController& updates)
{
    auto* trailing = new QWidget(this);
    trailing->setObjectName(QStringLiteral("top-bar-trailing"));
    m_trailing = new QHBoxLayout(trailing);
    m_trailing->setContentsMargins(0, 0, 0, 0);
    m_trailing->setSpacing(12);
    m_trailing->addStretch(1);
    trailing->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_updateBadge = new UpdateTitlebarAccessory(updates, { 82, 28, 22 }, *trailing);
    m_trailing->addWidget(m_updateBadge, 0, Qt::AlignVCenter);

    QPointer<SpreadsheetStore> guarded(&m_store);
    m_refresh = toolbarChromeButton(
        QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"), ToolbarChromeLabel::iconOnly, trailing);
    m_refresh->setObjectName(QStringLiteral("cloud-refresh-button"));
    m_refresh->setFixedSize(28, 28);
    m_refresh->setAccessibleName(QStringLiteral("Refresh cloud project"));
    connect(m_refresh, &QAbstractButton::clicked, this, [guarded] {
        if (guarded)
            guarded->cloudBridge().refreshActiveCloudProject(CloudProjectRefresh::userInitiated);
    });
    m_trailing->addWidget(m_refresh, 0, Qt::AlignVCenter);

    m_share = toolbarChromeButton(
        QStringLiteral("Share"), QStringLiteral("person.badge.plus"), ToolbarChromeLabel::titleAndIcon, trailing);
    m_share->setObjectName(QStringLiteral("share-button"));
    m_share->setAccessibleName(QStringLiteral("Share project"));
    connect(m_share, &QAbstractButton::clicked, this, [this] {
        if (m_actions.share)
            m_actions.share();
    });
    m_trailing->addWidget(m_share, 0, Qt::AlignVCenter);

    m_localAI = toolbarChromeButton(
        QStringLiteral("Local AI"), QStringLiteral("sparkles"), ToolbarChromeLabel::titleAndIcon, trailing);
    m_localAI->setObjectName(QStringLiteral("local-ai-button"));
    connect(m_localAI, &QAbstractButton::clicked, this, [this] {
        if (m_actions.showLocalAISetup)
            m_actions.showLocalAISetup();
    });
    m_trailing->addWidget(m_localAI, 0, Qt::AlignVCenter);

    m_settings = makeSettingsMenuButton();
    m_settings->setParent(trailing);
    m_trailing->addWidget(m_settings, 0, Qt::AlignVCenter);
    return trailing;
}

QWidget* WorkspaceTopBar::makeSettingsMenuButton()
{
    return new SettingsMenuButton(
        m_store, SettingsMenuButton::ExportActions::shown,
        [this] {
            if (m_actions.showSettings)
                m_actions.showSettings();
        },
        188, this);
}

void WorkspaceTopBar::refresh()
{
    const WorkspaceToolbarFacts facts = WorkspaceToolbarFacts::read(m_store);
    m_refresh->setVisible(facts.hasActiveCloudProject);
    m_refresh->setEnabled(!WorkspaceToolbarRules::isCloudRefreshDisabled(facts));
    m_refresh->setToolTip(WorkspaceToolbarRules::cloudRefreshHelp(facts));
    m_share->setEnabled(!WorkspaceToolbarRules::isShareDisabled(facts));
    m_share->setToolTip(WorkspaceToolbarRules::shareHelp(facts));
    m_localAI->setText(WorkspaceToolbarRules::localAIButtonTitle(facts));
    const QString localAIHelp = WorkspaceToolbarRules::localAIHelp(facts);
    m_localAI->setToolTip(localAIHelp);
    m_localAI->setAccessibleName(localAIHelp);
    m_localAI->updateGeometry();
}

QList<QWidget*> WorkspaceTopBar::trailingItems() const
{
    QList<QWidget*> items;
    for (QWidget* item : { static_cast<QWidget*>(m_updateBadge), static_cast<QWidget*>(m_refresh),
             static_cast<QWidget*>(m_share), static_cast<QWidget*>(m_localAI), m_settings })
        if (!item->isHidden())
            items.append(item);
    return items;
}

} // namespace zavovoz
