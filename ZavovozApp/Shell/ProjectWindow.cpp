#include "Shell/ProjectWindow.h"

#include "Cloud/RedditAuthenticationSession.h"
#include "Cloud/ZavovozCloudDeepLinks.h"
#include "CloudSignIn/StoreCloudAuthSheetHost.h"
#include "CloudSignIn/ZavovozCloudAuthPanelPresenter.h"
#include "Shell/Commands/AppCommands.h"
#include "Shell/VerificationOutput.h"
#include "Store/AutomationManagement/StoreAppConnections.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Core/EntryOperations.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Services/ClerkCloudSignIn.h"
#include "Support/Logging.h"
#include "Workspace/MainWindowView.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace zavovoz {

ProjectWindow::ProjectWindow(AppDelegate& delegate, const std::optional<QUuid>& projectID,
    AppDelegate::InitialProject initialProject, QWidget* parent)
    : QMainWindow(parent)
    , m_delegate(delegate)
    , m_projectID(projectID)
    , m_initialProject(initialProject)
    , m_store(delegate.makeWindowStore())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("project-window"));
    setMinimumSize(minimumWidth, minimumHeight);
    const std::optional<QSizeF>& size = delegate.verificationConfiguration().windowSize;
    resize(size ? size->toSize() : QSize(defaultWidth, defaultHeight));
    m_view = new MainWindowView(*m_store, delegate.updateController(), this);
    setCentralWidget(m_view);
    // A harness looks at the screens behind first-run onboarding, at the window size it asked for.
    if (delegate.isAutomatedLaunch())
        m_view->prepareForAutomatedLaunch();
    QWidget* content = m_view;
    // A harness times the start-up by this one line; other launches never print it.
    if (delegate.isAutomatedLaunch())
        content->installEventFilter(this);
    delegate.registerWindowStore(m_store.get());
    // The sign-in panel follows the store's request, beside this window.
    if (auto* signIn = dynamic_cast<ClerkCloudSignIn*>(&m_store->cloudSignIn())) {
        auto* host = new StoreCloudAuthSheetHost(*m_store, *signIn, this);
        new ZavovozCloudAuthPanelPresenter(m_store->cloudSession(), *host, this, this);
    }

    AppCommands* commands = delegate.addMenuBar(*this);
    commands->setFocusedCommands(m_view->focusedCommands());
    connect(m_view, &MainWindowView::focusedCommandsChanged, commands,
        [commands, view = m_view] { commands->setFocusedCommands(view->focusedCommands()); });

    // Another window asked for the project this one holds.
    connect(
        &m_store->projectLibrary(), &ProjectLibraryModel::windowForwardRequested, this, &ProjectWindow::comeForward);
    connect(m_store.get(), &SpreadsheetStore::hasActiveDocumentChanged, this, &ProjectWindow::showTitle);
    connect(m_store.get(), &SpreadsheetStore::workbookChanged, this, &ProjectWindow::showTitle);
    showTitle();
    // The opening step runs once the window is on its way to the screen.
    QTimer::singleShot(0, this, &ProjectWindow::openInitialProject);
}

ProjectWindow::~ProjectWindow()
{
    // The views read the store until they are gone, and the store is a member: the views go first.
    delete takeCentralWidget();
    m_view = nullptr;
}

void ProjectWindow::showTitle()
{
    setWindowTitle(m_store->hasActiveDocument() ? m_store->documentTitle() + QStringLiteral(" - Zavovoz")
                                                : QStringLiteral("Zavovoz"));
}

void ProjectWindow::comeForward()
{
    if (isMinimized())
        showNormal();
    // Window managers may refuse to raise a window; the project stays in this one all the same.
    raise();
    activateWindow();
}

void ProjectWindow::openInitialProject()
{
    if (m_didOpenInitialProject)
        return;
    m_didOpenInitialProject = true;
    // The open runs past this call (its shell is read off the main thread, and its activation
    // shows the data section): the opening step ends once the open has.
    QPointer<ProjectWindow> self(this);
    const auto opened = [self](bool) {
        if (self)
            self->finishOpeningStep();
    };
    if (m_projectID) {
        m_store->opening().openProject(*m_projectID, QStringLiteral("Opened project"), opened);
        return;
    }
    if (const std::optional<QUrl> pending = m_delegate.takePendingOpenURL()) {
        handleOpenURL(*pending);
    } else if (m_initialProject == AppDelegate::InitialProject::latest) {
        // The identity service is configured in a verification launch only when the harness's
        // cloud project may be opened.
        const std::optional<QUuid>& cloudProject = m_delegate.verificationConfiguration().cloudProjectID;
        if (cloudProject && m_store->cloudSignIn().isConfigured()) {
            openVerificationCloudProject(*cloudProject);
            return;
        }
        m_store->entryOperations().openLatestProject(opened);
        return;
    }
    finishOpeningStep();
}

void ProjectWindow::finishOpeningStep()
{
    const std::optional<SpreadsheetWorkspaceSection>& section = m_delegate.verificationConfiguration().openWorkspace;
    if (section && m_store->gridSession().workspaceSection() != *section)
        m_store->gridSession().setWorkspaceSection(*section);
    scheduleVerificationOutput();
}

void ProjectWindow::openVerificationCloudProject(const QUuid& id)
{
    QPointer<ProjectWindow> self(this);
    m_store->cloudSignIn().waitUntilLoaded(verificationSignInLimitMilliseconds, this, [self, id](bool) {
        if (!self)
            return;
        // Without a session the store asks for a sign-in and opens nothing; the output shows it.
        self->m_store->cloudBridge().openCloudProject(id);
        ProjectLibraryModel& library = self->m_store->projectLibrary();
        if (!library.isProjectOpening()) {
            self->finishOpeningStep();
            return;
        }
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(&library, &ProjectLibraryModel::isProjectOpeningChanged, self, [self, connection] {
            if (self->m_store->projectLibrary().isProjectOpening())
                return;
            disconnect(*connection);
            self->finishOpeningStep();
        });
    });
}

void ProjectWindow::handleOpenURL(const QUrl& url)
{
    if (cloud::isCloudRefreshURL(url) || cloud::isCloudAuthURL(url)) {
        // The window's own routing follows the application's: a share intent from outside
        // reaches only a store whose share flow waits for it.
        m_delegate.routeLinkToStore(url, *m_store);
        return;
    }
    QPointer<SpreadsheetStore> store(m_store.get());
    if (cloud::isRedditAuthCallbackURL(url)) {
        cloud::RedditAuthenticationSession::deliverCallback(url);
        QTimer::singleShot(0, store, [store] { store->appConnections().refreshAutomationAppConnections(); });
        return;
    }
    QTimer::singleShot(0, store, [store, url] {
        CloudSignIn& signIn = store->cloudSignIn();
        if (!signIn.isConfigured()) {
            store->openExternalFile(url);
            return;
        }
        signIn.completeSignInRedirect(url, store, [store, url](bool handled) {
            if (handled)
                store->cloudBridge().refreshCloudAccount();
            else
                store->openExternalFile(url);
        });
    });
}

void ProjectWindow::scheduleVerificationOutput()
{
    const VerificationLaunchConfiguration& configuration = m_delegate.verificationConfiguration();
    if (!configuration.reportURL && !configuration.screenshotURL)
        return;
    // Bound to the delegate, not the window: a window closed meanwhile still lets the
    // application quit when asked to.
    QPointer<AppDelegate> delegate(&m_delegate);
    QPointer<SpreadsheetStore> store(m_store.get());
    QTimer::singleShot(verificationOutputDelayMilliseconds, &m_delegate, [delegate, store] {
        const VerificationLaunchConfiguration& configuration = delegate->verificationConfiguration();
        if (configuration.reportURL && store)
            VerificationOutput::writeVerificationReport(*configuration.reportURL, *store);
        if (configuration.screenshotURL)
            VerificationOutput::writeVerificationScreenshot(*configuration.screenshotURL);
        if (configuration.quitAfterReport)
            delegate->requestQuit();
    });
}

bool ProjectWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_reportedFirstPaint && m_store->hasActiveDocument()) {
        m_reportedFirstPaint = true;
        watched->removeEventFilter(this);
        Logging::info("Shell", QStringLiteral("first paint of an open project"));
    }
    return QMainWindow::eventFilter(watched, event);
}

void ProjectWindow::closeEvent(QCloseEvent* event)
{
    // Closing a window closes its project with its saves flushed first; a project that
    // cannot close keeps the window. The application itself goes on running. Only once the
    // quit sequence has flushed every store do windows go at once; one closed while the
    // sequence still runs waits for its own save, since the quit may yet be refused.
    if (m_mayClose || m_delegate.isTerminationApproved()) {
        event->accept();
        return;
    }
    event->ignore();
    QPointer<ProjectWindow> self(this);
    m_store->closeActiveDocument([self](bool closed) {
        if (!closed || !self)
            return;
        self->m_mayClose = true;
        self->close();
    });
}

} // namespace zavovoz
