#include "Workspace/MainWindowView.h"

#include "AI/LocalAIModelLoadMonitor.h"
#include "AI/ModelInstaller.h"
#include "AppServices/Analytics/AnalyticsService.h"
#include "AppServices/LocalAI/LocalAIModelServices.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Surfaces/SheetClickAwayDialog.h"
#include "DesignSystem/TitlebarDoubleClickBridge.h"
#include "DesignSystem/Toasts/FileExportToastView.h"
#include "DesignSystem/Toasts/SheetToastView.h"
#include "LocalAISetup/LocalAISetupView.h"
#include "Model/Workbook.h"
#include "StartScreen/CloudAuthPanelPresenter.h"
#include "StartScreen/CloudProjectShareView.h"
#include "StartScreen/EmptyStateView.h"
#include "StartScreen/OnboardingCompletion.h"
#include "StartScreen/OnboardingView.h"
#include "StartScreen/SettingsPageInputs.h"
#include "StartScreen/SettingsView.h"
#include "StartScreen/StartScreenImportProgressOverlay.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Models/StoreToasts.h"
#include "Store/Services/CellRunServices.h"
#include "Store/Services/ZavovozNotificationCenter.h"
#include "Store/Undo/UndoManager.h"
#include "Toasts/SheetToastStack.h"
#include "Workspace/Banners/CloudStatusBannerStack.h"
#include "Workspace/Banners/TableImportProgressBanner.h"
#include "Workspace/Kanban/KanbanRecordEditorView.h"
#include "Workspace/RecordEditor/RecordEditorView.h"
#include "Workspace/Share/ProjectShareFlow.h"
#include "Workspace/Share/ProjectShareSheet.h"
#include "Workspace/StatusBarView.h"
#include "Workspace/Title/ProjectTitleOverlay.h"
#include "Workspace/Title/ZoomWindowOnProjectOpen.h"
#include "Workspace/Toolbar/WorkspaceTopBar.h"
#include "Workspace/WorkspaceSplitView.h"
#include "Zad/ZadProjectFlow.h"
#include "Zad/ZadProjectStartView.h"

#include <QDialog>
#include <QMessageBox>
#include <QPainter>
#include <QSettings>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

// Every main view of the process, so that a change of the shared onboarding flag reaches the
// other windows at once.
QList<QPointer<MainWindowView>>& liveViews()
{
    static QList<QPointer<MainWindowView>> views;
    return views;
}

std::unique_ptr<QSettings> openSettings(const QString& file)
{
    return file.isEmpty() ? std::make_unique<QSettings>() : std::make_unique<QSettings>(file, QSettings::IniFormat);
}

} // namespace

MainWindowView::MainWindowView(
    SpreadsheetStore& store, UpdateController& updateController, QWidget* parent, const QString& settingsFile)
    : QWidget(parent)
    , m_store(store)
    , m_updateController(updateController)
    , m_settingsFile(settingsFile)
    , m_undoManager(std::make_unique<UndoManager>())
{
    setObjectName(QStringLiteral("main-window-view"));
    setMinimumSize(0, 0);
    Appearance::repaintOnChange(this);
    liveViews().append(this);
    readOnboardingFlag();

    m_layout = new QStackedLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_toasts = SheetToastStack::stack(store, this);
    m_zadFlow = new ZadProjectFlow(store, {}, this);
    connect(m_zadFlow, &ZadProjectFlow::exited, this, [this] {
        m_isShowingZadStart = false;
        refreshRoute();
    });
    // The window presents the sign-in itself; its pages do not.
    new CloudAuthPanelPresenter(store, this);
    m_shareFlow = new ProjectShareFlow(store, ProjectShareFlow::defaultMoveReportTimeout, this);
    m_shareSheet = new ProjectShareSheet(
        *m_shareFlow, store,
        [](SpreadsheetStore& s, std::function<void()> dismiss) {
            return new CloudProjectShareView(s, std::move(dismiss));
        },
        this);
    connect(m_shareFlow, &ProjectShareFlow::showSettingsPageRequested, this, [this] { setShowingSettingsPage(true); });
    m_zoom = new ZoomWindowOnProjectOpen(this);
    // The window's own views cover its top strip: a double click there still acts as a title
    // bar's does.
    m_titlebarBridge = new TitlebarDoubleClickBridge(this);
    m_recordDialogPresenter = new SheetClickAwayDialog(this);
    m_recordDialogPresenter->setObjectName(QStringLiteral("record-dialog"));
    connect(m_recordDialogPresenter, &SheetClickAwayDialog::dismissed, this, [this] { m_recordDialog.reset(); });

    observeStore();
    linkNavigation();
    refreshRoute();
    showAlert();
}

// What the window follows of the store: the document, alerts, the cloud's sign-in and the
// library's lists, which change the route and the start screen's inputs.
void MainWindowView::observeStore()
{
    // A run that finds no model it can run opens the setup of this window, saying why.
    m_store.cellRunServices().setRequestLocalAISetup([self = QPointer<MainWindowView>(this)](const QString& reason) {
        if (!self)
            return;
        self->m_localAISetupReason = reason;
        if (self->m_localAISheet) {
            if (auto* content = self->m_localAISheet->findChild<LocalAISetupView*>())
                content->setReason(reason);
        }
        self->setShowingLocalAISetup(true);
    });
    connect(&m_store, &SpreadsheetStore::hasActiveDocumentChanged, this, [this] {
        // A project that opens ends the assistant's page; its phase stays.
        if (m_store.hasActiveDocument())
            m_isShowingZadStart = false;
        if (m_zoomsOnProjectOpen)
            m_zoom->setIsProjectOpen(m_store.hasActiveDocument());
        linkNavigation();
        refreshRoute();
    });
    connect(&m_store, &SpreadsheetStore::alertMessageChanged, this, &MainWindowView::showAlert);
    connect(&m_navigation, &ZavovozNavigationCoordinator::requestSearchFocusChanged, this,
        &MainWindowView::focusedCommandsChanged);
    connect(&m_store, &SpreadsheetStore::workbookChanged, this, &MainWindowView::syncNavigationIfWorkspace);
    connect(&m_store.gridSession(), &GridSessionModel::workspaceSectionChanged, this,
        &MainWindowView::syncNavigationIfWorkspace);
    connect(&m_store.gridSession(), &GridSessionModel::selectedAutomationIDChanged, this,
        &MainWindowView::syncNavigationIfWorkspace);
    connect(&m_store.cloudSession(), &CloudSessionModel::cloudAuthPresentationChanged, this,
        &MainWindowView::cloudAuthPresentationChanged);
    m_hadCloudAuthPresentation = m_store.cloudSession().cloudAuthPresentation().has_value();
    CloudIdentityModel& identity = m_store.cloudIdentity();
    for (auto signal :
        { &CloudIdentityModel::cloudAccountChanged, &CloudIdentityModel::hasLoadedInitialCloudDataChanged,
            &CloudIdentityModel::cloudAccountLoadErrorMessageChanged,
            &CloudIdentityModel::cloudInitializationUnavailableChanged })
        connect(&identity, signal, this, &MainWindowView::cloudAccessPolicyChanged);
    observeNotifications();
    ProjectLibraryModel& library = m_store.projectLibrary();
    // A file opened from a project shows the same progress as the start screen, over the project.
    connect(&library, &ProjectLibraryModel::projectImportProgressChanged, this, &MainWindowView::refreshImportProgress);
    for (auto signal : { &ProjectLibraryModel::libraryProjectsChanged, &ProjectLibraryModel::recentFilesChanged,
             &ProjectLibraryModel::openingProjectIDChanged, &ProjectLibraryModel::projectImportProgressChanged })
        connect(&library, signal, this, &MainWindowView::scheduleStartScreenInputs);
    for (auto signal : { &CloudIdentityModel::cloudAccountChanged, &CloudIdentityModel::cloudProjectsChanged,
             &CloudIdentityModel::cachedCloudProjectsChanged, &CloudIdentityModel::hasLoadedInitialCloudDataChanged,
             &CloudIdentityModel::cloudAccountLoadErrorMessageChanged,
             &CloudIdentityModel::cloudInitializationUnavailableChanged,
             &CloudIdentityModel::locallyDeletedCloudProjectIDsChanged })
        connect(&identity, signal, this, &MainWindowView::scheduleStartScreenInputs);
}

MainWindowView::~MainWindowView()
{
    liveViews().removeAll(QPointer<MainWindowView>(this));
    liveViews().removeAll(QPointer<MainWindowView>());
    if (m_store.nativeUndoManager() == m_undoManager.get())
        m_store.setNativeUndoManager(nullptr);
    m_store.cellRunServices().setRequestLocalAISetup({});
}

WorkspaceSplitView* MainWindowView::workspace() const
{
    return m_route == MainWindowRoute::workspace ? qobject_cast<WorkspaceSplitView*>(m_screen.data()) : nullptr;
}

QMessageBox* MainWindowView::alert() const { return m_alert.data(); }
QDialog* MainWindowView::localAISetupSheet() const { return m_localAISheet.data(); }

StartScreenImportProgressOverlay* MainWindowView::importProgressOverlay() const
{
    return m_importProgressOverlay.data();
}

// --- window state ---

void MainWindowView::readOnboardingFlag()
{
    const std::unique_ptr<QSettings> settings = openSettings(m_settingsFile);
    m_hasCompletedOnboarding = zavovoz::hasCompletedOnboarding(*settings);
}

void MainWindowView::setHasCompletedOnboarding(bool completed)
{
    {
        const std::unique_ptr<QSettings> settings = openSettings(m_settingsFile);
        zavovoz::setHasCompletedOnboarding(*settings, completed);
    }
    for (const QPointer<MainWindowView>& view : liveViews()) {
        if (!view || view->m_settingsFile != m_settingsFile)
            continue;
        view->m_hasCompletedOnboarding = completed;
        view->refreshRoute();
    }
}

void MainWindowView::prepareForAutomatedLaunch()
{
    m_hasCompletedOnboarding = true;
    m_zoomsOnProjectOpen = false;
    refreshRoute();
}

bool MainWindowView::isPendingShowSettingsAfterCloudAuth() const
{
    return m_shareFlow->pendingShowSettingsAfterCloudAuth();
}

bool MainWindowView::isPendingShareResumeAfterCloudAuth() const
{
    return m_shareFlow->pendingShareResumeAfterCloudAuth();
}

void MainWindowView::setShowingSettingsPage(bool showing)
{
    if (m_isShowingSettingsPage == showing)
        return;
    m_isShowingSettingsPage = showing;
    refreshRoute();
}

void MainWindowView::setShowingLocalAISetup(bool showing)
{
    if (m_showingLocalAISetup == showing)
        return;
    m_showingLocalAISetup = showing;
    presentLocalAISetup();
}

// --- the screen ---

void MainWindowView::refreshRoute()
{
    const MainWindowRoute route = selectMainWindowRoute(
        { m_isShowingSettingsPage, m_hasCompletedOnboarding, m_store.hasActiveDocument(), m_isShowingZadStart });
    if (m_screen && route == m_route)
        return;
    m_route = route;
    delete m_screen.data();
    m_screen = makeScreen(route);
    m_layout->addWidget(m_screen);
    m_layout->setCurrentWidget(m_screen);
    m_toasts->raise();
    m_recordDialogPresenter->raise();
    m_zoom->lower();
    refreshImportProgress();
    if (route == MainWindowRoute::onboarding)
        AnalyticsService::shared().trackScreen(AnalyticsScreen::onboarding);
    if (route == MainWindowRoute::startScreen) {
        m_store.opening().scheduleDeferredStartScreenRefresh();
        AnalyticsService::shared().trackScreen(AnalyticsScreen::startScreen);
    }
    emit routeChanged();
}

void MainWindowView::refreshImportProgress()
{
    const std::optional<ProjectImportProgress>& progress = m_store.projectLibrary().projectImportProgress();
    if (!progress || m_route == MainWindowRoute::startScreen) {
        delete m_importProgressOverlay.data();
        return;
    }
    if (m_importProgressOverlay) {
        m_importProgressOverlay->setProgress(*progress);
        return;
    }
    SpreadsheetStore* store = &m_store;
    m_importProgressOverlay = new StartScreenImportProgressOverlay(
        *progress, this, [store] { StartScreenImportProgressOverlay::cancelShownProgress(*store); });
    m_importProgressOverlay->show();
    m_importProgressOverlay->raise();
}

QWidget* MainWindowView::makeScreen(MainWindowRoute route)
{
    switch (route) {
    case MainWindowRoute::settingsPage:
        return makeSettingsPage();
    case MainWindowRoute::onboarding:
        return makeOnboarding();
    case MainWindowRoute::workspace:
        return makeWorkspace();
    case MainWindowRoute::zadStartPage:
        return makeZadStartPage();
    case MainWindowRoute::startScreen:
        break;
    }
    return makeStartScreen();
}

QWidget* MainWindowView::makeWorkspace()
{
    QPointer<MainWindowView> self(this);
    WorkspaceTopBar::Actions actions;
    actions.share = [self] {
        if (self)
            self->m_shareFlow->shareActiveProject();
    };
    actions.showLocalAISetup = [self] {
        if (self)
            self->setShowingLocalAISetup(true);
    };
    actions.showSettings = [self] {
        if (self)
            self->setShowingSettingsPage(true);
    };
    auto* topBar = new WorkspaceTopBar(m_store, m_navigation, m_updateController, std::move(actions));
    // The Local AI button's title and help follow the installs.
    if (auto* services = dynamic_cast<LocalAIModelServices*>(&m_store.modelInstaller()))
        connect(&services->installer(), &ModelInstaller::changed, topBar, &WorkspaceTopBar::refresh);
    auto* split = new WorkspaceSplitView(
        m_store, m_navigation, true, topBar, new StatusBarView(m_store), [self](const RecordEditorMode& mode) {
            if (self)
                self->openRecordDialog(mode);
        });
    split->setOpenKanbanRecordSheet([self](const KanbanRecordSheet& sheet) {
        if (self)
            self->openRecordDialog(sheet);
    });
    split->bannerArea()->layout()->addWidget(new CloudStatusBannerStack(m_store));
    split->bannerArea()->layout()->addWidget(new TableImportProgressBanner(m_store));
    new ProjectTitleOverlay(m_store, *split);
    return split;
}

QWidget* MainWindowView::makeStartScreen()
{
    const EmptyStateInputs inputs = EmptyStateView::inputsFromStore(m_store);
    return new EmptyStateView(m_store, m_updateController, inputs.cloudItems, inputs.localItems, inputs.cloudStatus,
        inputs.isLoading, inputs.openingProjectID, emptyStateActions());
}

void MainWindowView::scheduleStartScreenInputs()
{
    if (m_startScreenInputsScheduled)
        return;
    m_startScreenInputsScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_startScreenInputsScheduled = false;
        if (auto* start = qobject_cast<EmptyStateView*>(m_screen.data()))
            start->setInputs(EmptyStateView::inputsFromStore(m_store));
    });
}

QWidget* MainWindowView::makeOnboarding()
{
    QPointer<MainWindowView> self(this);
    return new OnboardingView(
        [self] {
            if (self)
                self->continueFree();
        },
        [self] {
            if (self)
                self->startCloud();
        });
}

QWidget* MainWindowView::makeSettingsPage()
{
    QPointer<MainWindowView> self(this);
    SettingsPageInputs inputs;
    inputs.store = &m_store;
    inputs.updateController = &m_updateController;
    inputs.closeAction = [self] {
        if (self)
            self->closeSettingsPage();
    };
    inputs.resetForFreshStartAction = [self] {
        if (self)
            self->resetForFreshStartAfterDataRemoval();
    };
    inputs.presentsCloudAuthSheet = false;
    return new SettingsView(std::move(inputs));
}

QWidget* MainWindowView::makeZadStartPage()
{
    ZadProjectFlow* flow = m_zadFlow;
    ZadProjectStartActions actions;
    actions.submitPrompt = [flow](const QString& description) { flow->submitPrompt(description); };
    actions.submitClarifications
        = [flow](const QList<ZadClarificationAnswer>& answers) { flow->submitClarifications(answers); };
    actions.skipClarifications = [flow] { flow->skipClarifications(); };
    actions.submitRefine = [flow](const QString& instruction) { flow->submitRefine(instruction); };
    actions.accept = [flow](const QString& name) { flow->accept(name); };
    actions.retry = [flow](const QString& description) { flow->retry(description); };
    actions.backToPrompt = [flow] { flow->backToPrompt(); };
    actions.exit = [flow] { flow->exit(); };
    actions.cancel = [flow] { flow->cancel(); };
    auto* page = new ZadProjectStartView(flow->phase(), std::move(actions));
    connect(flow, &ZadProjectFlow::phaseChanged, page, [page, flow] { page->setPhase(flow->phase()); });
    return page;
}

const ZadFlowPhase& MainWindowView::zadPhase() const { return m_zadFlow->phase(); }

void MainWindowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

// --- navigation and undo ---

void MainWindowView::linkNavigation()
{
    if (m_store.hasActiveDocument()) {
        m_navigation.setStore(&m_store);
        m_navigation.syncWithStore(m_store);
    } else {
        m_navigation.reset();
    }
}

void MainWindowView::syncNavigationIfWorkspace()
{
    if (m_route == MainWindowRoute::workspace && m_store.hasActiveDocument())
        m_navigation.syncWithStore(m_store);
}

void MainWindowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_titlebarBridge->attach(window());
    // The manager keeps at most UndoManager::levelsOfUndo (100) steps.
    m_store.setNativeUndoManager(m_undoManager.get());
    linkNavigation();
}

// --- notifications after a sign-in ---

void MainWindowView::observeNotifications()
{
    ZavovozNotificationCenter& center = ZavovozNotificationCenter::defaultCenter();
    center.addObserver(ZavovozNotificationCenter::showSettingsPageNotification(), this, [this](QObject* object) {
        if (concernsThisWindow(object))
            showSettingsPageAfterSignIn();
    });
    center.addObserver(
        ZavovozNotificationCenter::resumeActiveProjectShareNotification(), this, [this](QObject* object) {
            if (!concernsThisWindow(object))
                return;
            if (m_store.cloudSession().cloudAuthPresentation())
                m_shareFlow->handleResumeNotification(object);
            else
                resumeActiveProjectShare();
        });
}

bool MainWindowView::concernsThisWindow(QObject* object) const
{
    // An object that is no store at all names no other window.
    auto* store = qobject_cast<SpreadsheetStore*>(object);
    return !store || store == &m_store;
}

void MainWindowView::showSettingsPageAfterSignIn()
{
    if (m_store.cloudSession().cloudAuthPresentation())
        m_shareFlow->setPendingShowSettingsAfterCloudAuth(true);
    else
        setShowingSettingsPage(true);
}

void MainWindowView::resumeActiveProjectShare()
{
    const bool waiting = m_shareFlow->isShareLeftPending() || m_store.cloudSession().isShareResumePending();
    m_store.cloudSession().setIsShareResumePending(false);
    m_shareFlow->resumeActiveProjectShare();
    if (waiting && m_store.hasActiveDocument())
        emit activeProjectShareResumed();
}

void MainWindowView::cloudAuthPresentationChanged()
{
    const bool presented = m_store.cloudSession().cloudAuthPresentation().has_value();
    const bool closed = m_hadCloudAuthPresentation && !presented;
    m_hadCloudAuthPresentation = presented;
    // After the panel has gone: the settings page, else the share, whichever waited for it.
    if (closed)
        m_shareFlow->runActionsAfterCloudAuth();
}

void MainWindowView::cloudAccessPolicyChanged()
{
    // Without a ready account the page goes; the flow keeps its phase for a later return.
    if (m_isShowingZadStart && !isCloudAccountReady()) {
        m_isShowingZadStart = false;
        refreshRoute();
    }
}

bool MainWindowView::isCloudAccountReady() const
{
    const std::optional<ZavovozCloudAccount>& account = m_store.editGate().cloudAccessPolicy().account;
    return account && account->onboardingComplete && !account->onboardingRequired
        && account->organizationName.has_value();
}

// --- alert, record dialog, Local AI sheet ---

void MainWindowView::showAlert()
{
    const std::optional<QString>& message = m_store.alertMessage();
    if (!message) {
        if (m_alert)
            m_alert->close();
        return;
    }
    if (m_alert) {
        m_alert->setText(*message);
        return;
    }
    m_alert = new QMessageBox(QMessageBox::Information, QStringLiteral("Notice"), *message, QMessageBox::Ok, this);
    m_alert->setObjectName(QStringLiteral("notice-alert"));
    // However the alert goes, a message still set goes with it, so it can be shown again later.
    connect(m_alert, &QDialog::finished, this, [this, alert = m_alert] {
        if (alert)
            alert->deleteLater();
        if (m_alert == alert)
            m_alert = nullptr;
        if (m_store.alertMessage())
            m_store.setAlertMessage(std::nullopt);
    });
    m_alert->open();
}

void MainWindowView::openRecordDialog(const WorkspaceRecordDialog& dialog)
{
    if (m_recordDialog && m_recordDialog->id() == dialog.id())
        return;
    m_recordDialog = dialog;
    presentRecordDialog();
}

void MainWindowView::dismissRecordDialog()
{
    m_recordDialog.reset();
    m_recordDialogPresenter->dismiss();
}

void MainWindowView::presentRecordDialog()
{
    if (!m_recordDialog) {
        m_recordDialogPresenter->dismiss();
        return;
    }
    QPointer<MainWindowView> self(this);
    const QString id = m_recordDialog->id();
    // Later, and only if this dialog still shows: the form ends from its own button's click.
    auto dismiss = [self, id] {
        QTimer::singleShot(0, self, [self, id] {
            if (self && self->m_recordDialog && self->m_recordDialog->id() == id)
                self->dismissRecordDialog();
        });
    };
    QWidget* content = nullptr;
    if (m_recordDialog->record())
        content = new RecordEditorView(m_store, *m_recordDialog->record(), dismiss);
    else
        content = new KanbanRecordEditorView(m_store, *m_recordDialog->kanban(), dismiss);
    content->setProperty("dialogID", id);
    m_recordDialogPresenter->present(content);
    m_recordDialogPresenter->raise();
}

void MainWindowView::presentLocalAISetup()
{
    if (!m_showingLocalAISetup) {
        m_localAISetupReason.clear();
        if (m_localAISheet)
            m_localAISheet->close();
        return;
    }
    if (m_localAISheet)
        return;
    // Only the application's local model services have an installer to show.
    auto* services = dynamic_cast<LocalAIModelServices*>(&m_store.modelInstaller());
    if (!services) {
        m_showingLocalAISetup = false;
        m_localAISetupReason.clear();
        return;
    }
    m_localAISheet = new QDialog(this);
    m_localAISheet->setObjectName(QStringLiteral("local-ai-setup"));
    m_localAISheet->setWindowTitle(QStringLiteral("Local AI"));
    m_localAISheet->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(m_localAISheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QPointer<MainWindowView> self(this);
    LocalAISetupView::Actions actions;
    actions.unloadModel = [services] {
        services->cancelWorkerIdleShutdown();
        services->shutdownWorker({});
    };
    actions.dismiss = [self] {
        // Later: the sheet may be closed from one of its own buttons' clicks.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->setShowingLocalAISetup(false);
        });
    };
    auto* content = new LocalAISetupView(
        services->installer(), LocalAIModelLoadMonitor::shared(), std::move(actions), m_localAISheet);
    content->setReason(m_localAISetupReason);
    layout->addWidget(content);
    connect(m_localAISheet, &QDialog::finished, this, [this, sheet = m_localAISheet] {
        if (sheet)
            sheet->deleteLater();
        if (m_localAISheet == sheet)
            m_localAISheet = nullptr;
        m_showingLocalAISetup = false;
        m_localAISetupReason.clear();
    });
    m_localAISheet->open();
    AnalyticsService::shared().trackScreen(AnalyticsScreen::localAISetup);
}

} // namespace zavovoz
