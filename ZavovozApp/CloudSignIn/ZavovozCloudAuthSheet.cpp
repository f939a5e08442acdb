/*
 * Shows the sign-in flow as one replaceable content widget whose screen follows from the host's
 * facts and a little state of its own. The host's changed() leads to refresh(), which starts the
 * completion step for a new user, asks cloudAuthScreen() for the screen and rebuilds only when
 * that differs. Buttons call the host or change the sheet's state, and the outcome comes back
 * through refresh(). Team set-up blocks, so it runs on the thread pool, and its result is taken up
 * on the main thread only if no newer completion has started.
 */
#include "CloudSignIn/ZavovozCloudAuthSheet.h"

#include "CloudSignIn/ZavovozCloudAuthSheetHost.h"
#include "CloudSignIn/ZavovozCloudAuthUnavailableSheet.h"
#include "CloudSignIn/ZavovozCloudNativeSetupView.h"
#include "CloudSignIn/ZavovozCloudStatusStages.h"
#include "DesignSystem/SheetButton.h"
#include "Support/PoolTask.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace zavovoz {

SheetButton* cloudSheetCloseButton(const std::function<void()>& dismissAction, QWidget* parent);

namespace {

using Screen = ZavovozCloudAuthScreen;

// The parent is also the connection's context, so the action is cut off when that parent is
// destroyed. buttonRow() later moves the button to another widget, but the context stays the
// parent given here.
SheetButton* sheetButton(SheetButtonVariant variant, const QString& text, const char* name, QWidget* parent,
    std::function<void()> action, SheetButtonRole role = SheetButtonRole::none)
{
    auto* button = new SheetButton(variant, text, parent);
    button->setRole(role);
    button->setObjectName(QLatin1String(name));
    QObject::connect(button, &SheetButton::clicked, parent, std::move(action));
    return button;
}

// A fixed 400-point column between two stretches: an aligned item would be laid out at its
// size hint and cut its wrapped lines.
QHBoxLayout* centredColumn(QWidget* content)
{
    content->setFixedWidth(400);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(content);
    row->addStretch(1);
    return row;
}

} // namespace

ZavovozCloudAuthSheet::ZavovozCloudAuthSheet(ZavovozCloudAuthSheetHost& host, ZavovozCloudAuthPresentation presentation,
    std::function<void()> dismissAction, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
    , m_presentation(std::move(presentation))
    , m_dismissAction(std::move(dismissAction))
    , m_layout(new QVBoxLayout(this))
{
    Appearance::repaintOnChange(this);
    setMinimumSize(sheetSize);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Without an identity service the sheet stays on this content for good: changed() is not
    // connected, m_screen stays empty and refresh() returns at once.
    if (!m_host.isIdentityConfigured()) {
        m_layout->addWidget(new ZavovozCloudAuthUnavailableSheet(m_dismissAction, this));
        return;
    }
    connect(&m_host, &ZavovozCloudAuthSheetHost::changed, this, &ZavovozCloudAuthSheet::refresh);
    // The first pass builds the opening screen, and also starts the completion step if a user is
    // already signed in.
    refresh();
}

ZavovozCloudAuthSheetFacts ZavovozCloudAuthSheet::facts() const
{
    // The consent and the team error belong to this sheet and its presentation; the rest is read
    // from the host anew on each call.
    ZavovozCloudAuthSheetFacts facts;
    facts.loaded = m_host.isIdentityLoaded();
    facts.userSignedIn = m_host.signedInUserID().has_value();
    facts.nextIntent = m_presentation.nextIntent;
    facts.invitationConfirmed = m_invitationConfirmed;
    facts.invitationTicketPending = m_host.hasPendingInvitationTicket();
    facts.organizationSelectionErrorMessage = m_organizationSelectionErrorMessage;
    facts.policy = m_host.cloudAccessPolicy();
    return facts;
}

void ZavovozCloudAuthSheet::refresh()
{
    if (!m_host.isIdentityConfigured())
        return;
    const std::optional<QString> user = m_host.signedInUserID();
    // Runs once per change of user: from none to "a" starts completion, further signals with "a"
    // do nothing, and signing out counts as a change too. Before the identity is loaded, a missing
    // user says nothing yet, so the test waits.
    if (m_host.isIdentityLoaded() && user != m_completedUserID) {
        // Recorded before the call, because completeSignIn() can reach the host, and a changed()
        // emitted from there would otherwise start the same completion again.
        m_completedUserID = user;
        completeSignIn();
    }
    const Screen screen = cloudAuthScreen(facts());
    // An unchanged screen keeps its widgets, and whatever state they hold, through repeated
    // changed() signals.
    if (m_screen != screen)
        build(screen);
}

ZavovozCloudAuthSheet::~ZavovozCloudAuthSheet()
{
    // The pool task holds a bare pointer to the host, so the sheet can't go before the task ends;
    // this blocks the main thread for as long as the task still needs.
    for (QFuture<bool>& task : m_setupTasks) {
        try {
            // Waiting rethrows an exception stored in the future, and one that escaped a
            // destructor would end the program.
            task.waitForFinished();
        } catch (...) {
            // Its watcher, gone with the sheet, would have shown the failure.
        }
    }
}

void ZavovozCloudAuthSheet::completeSignIn()
{
    // Each run takes its own number. If user "a" starts run 1 and "b" starts run 2, the result of
    // run 1 finds the counter at 2 and is dropped. Signing out raises the counter as well and then
    // stops below, so a late result can't touch a signed-out sheet.
    const int generation = ++m_completionGeneration; // a newer user cancels this run
    if (!m_host.signedInUserID())
        return;
    // An error from an earlier run would otherwise keep the teamNotChosen screen up, since it
    // outranks the account screens.
    m_organizationSelectionErrorMessage.reset();
    if (m_presentation.nextIntent == acceptInvitationIntent) {
        // Acceptance waits for the person's "Join team" (confirmInvitation).
        if (m_invitationConfirmed)
            m_host.acceptProjectInvitation();
        return;
    }
    // The task captures the host and not the sheet, because widgets may not be touched from a pool
    // thread.
    ZavovozCloudAuthSheetHost* host = &m_host;
    auto future = PoolTask::run(*QThreadPool::globalInstance(), [host] { return host->finishOrganizationSetup(); });
    // Finished runs are dropped here so that the list holds little more than what the destructor
    // must wait for.
    m_setupTasks.removeIf([](const QFuture<bool>& task) { return task.isFinished(); });
    m_setupTasks.append(future);
    auto* watcher = new QFutureWatcher<bool>(this);
    // The sheet is the context, so this runs on the main thread and not at all once the sheet is
    // gone.
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, future, generation]() mutable {
        watcher->deleteLater();
        if (generation != m_completionGeneration)
            return;
        bool ran = false;
        try {
            // result() rethrows what finishOrganizationSetup() threw, which is how a failure on
            // the pool becomes the message of the teamNotChosen screen.
            ran = future.result();
        } catch (...) {
            m_organizationSelectionErrorMessage = cloudSetupErrorMessage(std::current_exception());
            refresh();
            return;
        }
        // When team selection ran, the account is loaded again even if one is present. Otherwise
        // it is loaded only if it is missing and is neither loading, failed nor offline.
        if (ran || needsCloudAccountRefresh(m_host.cloudAccessPolicy()))
            m_host.refreshCloudAccount();
        refresh();
    });
    // The future is set after the connection, so a task that has already finished still reports to
    // the handler.
    watcher->setFuture(future);
}

void ZavovozCloudAuthSheet::continueAfterAuth()
{
    if (m_dismissAction)
        m_dismissAction();
    // The panel closes first; the store goes on one turn later.
    QPointer<ZavovozCloudAuthSheetHost> host(&m_host);
    // The intent is copied and the timer hangs on the host, so the follow-up needs nothing from
    // the sheet and still runs if the sheet is deleted in between.
    const std::optional<QString> intent = m_presentation.nextIntent;
    QTimer::singleShot(0, &m_host, [host, intent] {
        if (host)
            host->continueAfterCloudAuth(intent);
    });
}

QWidget* ZavovozCloudAuthSheet::buttonRow(QWidget* first, QWidget* second)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The row takes both buttons over, so they go with it. The first must not be null; the second
    // may be, for a single button.
    first->setParent(row);
    layout->addWidget(first, 0, Qt::AlignVCenter);
    if (second) {
        second->setParent(row);
        layout->addWidget(second, 0, Qt::AlignVCenter);
    }
    return row;
}

void ZavovozCloudAuthSheet::build(Screen screen)
{
    m_screen = screen;
    // Deleting the old content removes its whole widget tree and its place in the layout. The new
    // m_content must exist before the stages are built, since they use it as their parent.
    delete m_content;
    m_content = new QWidget(this);
    m_layout->addWidget(m_content);
    auto* frame = new QVBoxLayout(m_content);
    // Sign-in has its own margins and no track, and must leave here: stageContent() returns null
    // for it, and centredColumn() uses its argument unchecked.
    if (screen == Screen::signIn) {
        buildSignIn(frame);
        return;
    }

    frame->setContentsMargins(24, 24, 24, 24);
    frame->setSpacing(16);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(cloudSheetCloseButton(m_dismissAction, m_content));
    frame->addLayout(top);
    // Of the screens that get this far, loading and oneLastStep have no track, and their content
    // simply takes the free height.
    if (const std::optional<ZavovozCloudConnectStage> track = cloudAuthTrack(screen)) {
        auto* steps = new ZavovozCloudStepTrack(*track, m_content);
        steps->setObjectName(QStringLiteral("stepTrack"));
        frame->addWidget(steps);
    }
    frame->addStretch(1);
    frame->addLayout(centredColumn(stageContent(screen)));
    frame->addStretch(1);
}

// Our sign-in view: the hosted page in the browser, which comes back through the application's
// own link.
void ZavovozCloudAuthSheet::buildSignIn(QVBoxLayout* frame)
{
    frame->setContentsMargins(16, 12, 12, 16);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(cloudSheetCloseButton(m_dismissAction, m_content));
    frame->addLayout(top);
    frame->addStretch(1);
    auto* body = new QWidget(m_content);
    auto* column = new QVBoxLayout(body);
    column->setSpacing(12);
    column->addWidget(
        new ZavovozCloudStatusDisc(
            ZavovozCloudStatusIcon::named(QStringLiteral("person.crop.circle"), ZavovozCloudStatusTone::brand), body),
        0, Qt::AlignHCenter);
    column->addWidget(cloudStageLabel(QStringLiteral("Sign in to Zavovoz Cloud"), 22, QFont::DemiBold,
        cloudStageColors::primaryText, StageTextAlignment::centred, body));
    column->addWidget(cloudStageLabel(
        QStringLiteral("Sign in or create an account in your browser. Zavovoz continues here once you are done."), 13,
        QFont::Normal, cloudStageColors::secondaryText, StageTextAlignment::centred, body));
    column->addSpacing(4);
    // The click only opens the browser. The sheet stays on this screen until the host's changed()
    // brings a signed-in user.
    column->addWidget(sheetButton(SheetButtonVariant::primary, QStringLiteral("Continue in Browser"), "browserSignIn",
                          body, [this] { m_host.startBrowserSignIn(); }),
        0, Qt::AlignHCenter);
    frame->addLayout(centredColumn(body));
    frame->addStretch(1);
}

QWidget* ZavovozCloudAuthSheet::stageContent(Screen screen)
{
    const auto signOut = [this] { m_host.signOutOfCloud(); };
    switch (screen) {
    case Screen::loading:
        return new ZavovozCloudStatusStage(ZavovozCloudStatusIcon::progress(), QStringLiteral("Loading Zavovoz Cloud"),
            QStringLiteral("Just a moment while we get things ready."), std::nullopt, std::nullopt, nullptr, m_content);
    case Screen::joiningTeam:
        return new ZavovozCloudStatusStage(ZavovozCloudStatusIcon::progress(), QStringLiteral("Joining your team"),
            QStringLiteral("Accepting your invitation and setting up access. Just a moment."), std::nullopt,
            std::nullopt, nullptr, m_content);
    case Screen::settingUp:
        return new ZavovozCloudConnectingStage(QStringLiteral("Setting up your Cloud"),
            QStringLiteral(
                "Hang tight — we're connecting your account and loading your team. This usually takes a few seconds."),
            QStringLiteral("Loading your account and team…"), signOut, m_content);
    case Screen::allSet:
        return new ZavovozCloudStatusStage(
            ZavovozCloudStatusIcon::named(QStringLiteral("checkmark.seal.fill"), ZavovozCloudStatusTone::success),
            QStringLiteral("You're all set"),
            QStringLiteral("Your Zavovoz Cloud account is connected. New projects sync automatically across your "
                           "devices, and you can invite your team anytime."),
            std::nullopt, std::nullopt,
            buttonRow(sheetButton(SheetButtonVariant::primary, QStringLiteral("Continue"), "continue", m_content,
                          [this] { continueAfterAuth(); }),
                nullptr),
            m_content);
    case Screen::confirmInvitation:
        return invitationStage();
    case Screen::teamNotChosen:
    case Screen::cantReach:
    case Screen::couldntLoad:
        return problemStage(screen);
    case Screen::oneLastStep:
        return oneLastStepStage();
    // buildSignIn() makes this screen, so it has no stage here. Listing it in place of a default
    // lets a compiler point out a new screen that isn't handled.
    case Screen::signIn:
        break;
    }
    return nullptr;
}

QWidget* ZavovozCloudAuthSheet::invitationStage()
{
    // The email is missing, for example, when a ticket waits and nobody is signed in. The text
    // then says that going on also signs the person in.
    const std::optional<QString> email = m_host.signedInUserEmail();
    const QString message = email
        ? QStringLiteral(
            "An invitation link asks to add %1 to a Zavovoz Cloud team. Join only if you expected this invitation.")
              .arg(*email)
        : QStringLiteral("An invitation link asks to sign you in to Zavovoz Cloud and add you to a team. Continue "
                         "only if you expected this invitation.");
    auto* join = sheetButton(SheetButtonVariant::primary, QStringLiteral("Join Team"), "joinTeam", m_content, [this] {
        // Consent is recorded before the host is called, so that a refresh() set off by the
        // acceptance already sees it and doesn't ask again.
        m_invitationConfirmed = true;
        // Marks the present user as handled, so the refresh() below doesn't run completeSignIn()
        // and accept a second time. If nobody is signed in this stays empty, and a user who
        // arrives later still goes through completeSignIn(), which now finds the consent.
        m_completedUserID = m_host.signedInUserID();
        m_host.acceptProjectInvitation();
        refresh();
    });
    auto* decline
        = sheetButton(SheetButtonVariant::outline, QStringLiteral("Not Now"), "declineInvitation", m_content, [this] {
              m_host.declineProjectInvitation();
              if (m_dismissAction)
                  m_dismissAction();
          });
    return new ZavovozCloudStatusStage(
        ZavovozCloudStatusIcon::named(QStringLiteral("person.2.badge.gearshape.fill"), ZavovozCloudStatusTone::brand),
        QStringLiteral("Join this team?"), message, std::nullopt, std::nullopt, buttonRow(join, decline), m_content);
}

QWidget* ZavovozCloudAuthSheet::problemStage(Screen screen)
{
    const auto signOut = [this] { m_host.signOutOfCloud(); };
    const auto refreshAccount = [this] { m_host.refreshCloudAccount(); };
    const auto warning = [](const char* symbol) {
        return ZavovozCloudStatusIcon::named(QLatin1String(symbol), ZavovozCloudStatusTone::warning);
    };
    if (screen == Screen::teamNotChosen) {
        auto* retry
            = sheetButton(SheetButtonVariant::primary, QStringLiteral("Try again"), "tryAgain", m_content, [this] {
                  // Clearing the message lets refresh() leave this screen for the one the account
                  // calls for. The user hasn't changed, so refresh() won't start the completion
                  // step by itself; it is queued here for the next turn, and dropped if the sheet
                  // goes first.
                  m_organizationSelectionErrorMessage.reset();
                  refresh();
                  QTimer::singleShot(0, this, &ZavovozCloudAuthSheet::completeSignIn);
              });
        auto* out = sheetButton(SheetButtonVariant::outline, QStringLiteral("Sign out"), "signOut", m_content, signOut,
            SheetButtonRole::destructive);
        return new ZavovozCloudStatusStage(warning("person.2.badge.gearshape.fill"),
            QStringLiteral("We couldn't choose your Cloud team"),
            QStringLiteral("Zavovoz needs a team selected before Cloud setup can finish."), std::nullopt,
            m_organizationSelectionErrorMessage, buttonRow(retry, out), m_content);
    }
    if (screen == Screen::cantReach) {
        auto* retry = sheetButton(
            SheetButtonVariant::primary, QStringLiteral("Try again"), "tryAgain", m_content, refreshAccount);
        auto* offline = sheetButton(
            SheetButtonVariant::outline, QStringLiteral("Continue offline"), "continueOffline", m_content, [this] {
                // Going offline only dismisses the sheet: the host isn't called, so the person
                // stays signed in.
                if (m_dismissAction)
                    m_dismissAction();
            });
        return new ZavovozCloudStatusStage(warning("wifi.slash"), QStringLiteral("Can't reach Zavovoz Cloud right now"),
            QStringLiteral("We couldn't connect to Cloud. Check your internet connection and try again. Your local "
                           "work keeps saving on this computer in the meantime."),
            std::nullopt, m_host.cloudAccessPolicy().accountLoadErrorMessage, buttonRow(retry, offline), m_content);
    }
    if (screen == Screen::couldntLoad) {
        auto* retry = sheetButton(
            SheetButtonVariant::primary, QStringLiteral("Try again"), "tryAgain", m_content, refreshAccount);
        auto* out = sheetButton(SheetButtonVariant::outline, QStringLiteral("Sign out"), "signOut", m_content, signOut,
            SheetButtonRole::destructive);
        // No detail text is passed, because a failure that has a message is caught earlier in
        // cloudAuthScreen() and shown as cantReach.
        return new ZavovozCloudStatusStage(warning("exclamationmark.triangle.fill"),
            QStringLiteral("We couldn't load your account"),
            QStringLiteral("Something went wrong loading your Cloud account — this is usually temporary. Your local "
                           "projects are safe and still open."),
            std::nullopt, std::nullopt, buttonRow(retry, out), m_content);
    }
    return nullptr;
}

QWidget* ZavovozCloudAuthSheet::oneLastStepStage()
{
    auto* content = new QWidget(m_content);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(24);
    column->addWidget(
        new ZavovozCloudStatusDisc(
            ZavovozCloudStatusIcon::named(QStringLiteral("sparkles"), ZavovozCloudStatusTone::brand), content),
        0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(cloudStageLabel(QStringLiteral("One last step"), 22, QFont::DemiBold,
        cloudStageColors::primaryText, StageTextAlignment::centred, content));
    texts->addWidget(
        cloudStageLabel(QStringLiteral("Tell us how you found Zavovoz so we can finish setting up your Cloud "
                                       "workspace. Then you're ready to sync and share with your team."),
            13, QFont::Normal, cloudStageColors::secondaryText, StageTextAlignment::centred, content));
    column->addLayout(texts);
    // The finish may come after the sheet was replaced; then nothing more happens here.
    QPointer<ZavovozCloudAuthSheet> self(this);
    // Shown when an account exists but isn't ready. The set-up view talks to the host itself, and
    // its callback then takes the same way out as the Continue button of the allSet screen.
    column->addWidget(new ZavovozCloudNativeSetupView(
        m_host,
        [self] {
            if (self)
                self->continueAfterAuth();
        },
        content));
    return content;
}

void ZavovozCloudAuthSheet::paintEvent(QPaintEvent*)
{
    // The colour is resolved at each paint, so the repaint requested through Appearance in the
    // constructor picks up the current appearance.
    QPainter(this).fillRect(rect(), cloudStageColors::sheetBackground.resolved());
}

} // namespace zavovoz
