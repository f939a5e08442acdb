// The edit gate's answers and texts, the document title, the cloud badge and the start
// screen's account line.
#include "StoreFixture.h"

#include "Store/Cloud/StoreEditGate.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {
namespace {

using EditGate = StoreFixture;

// Follows the title through its sources. The name is trimmed; an untitled workbook takes the
// file's name without its extension (Budget.csv gives Budget); a real name beats the file, whose
// URL is still set; an open cloud project's name beats both.
TEST_F(EditGate, DocumentTitle)
{
    // A copy: a new name reaches the store only through setWorkbook, which is why that call is
    // repeated below.
    Workbook workbook = store->workbook();
    workbook.setName(QStringLiteral("  Untitled  "));
    storeContext(*store).setWorkbook(workbook);
    storeContext(*store).setHasActiveDocument(true);
    EXPECT_EQ(store->documentTitle(), "Untitled");
    storeContext(*store).setFileURL(QUrl::fromLocalFile(QStringLiteral("/tmp/files/Budget.csv")));
    EXPECT_EQ(store->documentTitle(), "Budget");
    workbook.setName(QStringLiteral("  Plan "));
    storeContext(*store).setWorkbook(workbook);
    storeContext(*store).setHasActiveDocument(true);
    EXPECT_EQ(store->documentTitle(), "Plan");
    openCloudProject();
    EXPECT_EQ(store->documentTitle(), "Shared plan");
}

TEST_F(EditGate, LocalProjects)
{
    storeContext(*store).setHasActiveDocument(true);
    EXPECT_TRUE(store->ensureCanEdit());
    // An allowed edit leaves the status text alone; only a refusal writes its reason there.
    EXPECT_EQ(store->statusText(), "Ready");
    EXPECT_EQ(store->editGate().cloudStatusBadge(), std::nullopt);
    // The flag refuses edits by itself, with no cloud project open.
    store->cloudSession().setIsCloudSheetReadOnly(true);
    EXPECT_FALSE(store->ensureCanEdit());
    EXPECT_EQ(store->statusText(), "This shared project is read only");
}

TEST_F(EditGate, SignedOutCloudProjectAsksForSignInOnce)
{
    openCloudProject();
    // The session ends after the project was opened, so the project stays open while its account
    // is gone.
    signIn->signedIn = false;
    EXPECT_TRUE(store->editGate().isCloudSignInRequired());
    EXPECT_EQ(store->editGate().cloudStatusBadge(), "Cloud · Sign in required");
    EXPECT_FALSE(store->ensureCanEdit());
    EXPECT_EQ(store->statusText(), "Sign in again to keep editing this Cloud project");
    // The refusal also puts up the sign-in prompt, with no action to continue afterwards. It is
    // kept here to compare with what a second refusal leaves.
    const auto first = store->cloudSession().cloudAuthPresentation();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->mode, ZavovozCloudAuthPresentationMode::signIn);
    EXPECT_FALSE(first->nextIntent);
    EXPECT_FALSE(store->ensureCanEdit());
    // Repeated attempts, such as typing on, must leave the prompt as it was instead of putting up
    // a different one.
    EXPECT_EQ(store->cloudSession().cloudAuthPresentation(), first);
}

// Takes the reasons for a refusal one at a time, since each has its own status text. A conflict
// has its own badge, while a project without edit rights and one locked by someone else share the
// read-only badge.
TEST_F(EditGate, RefusalsOfCloudProjects)
{
    openCloudProject(false);
    EXPECT_FALSE(store->ensureCanEdit());
    EXPECT_EQ(store->statusText(), "This cloud project is read only");
    EXPECT_EQ(store->editGate().cloudStatusBadge(), "Cloud · Read only");

    // Opened again with the right to edit, so that the conflict is the reason for the refusal.
    openCloudProject(true);
    store->cloudSession().setZavovozCloudConflictState(ZavovozCloudConflictState {});
    EXPECT_FALSE(store->ensureCanEdit());
    EXPECT_EQ(store->statusText(), "Resolve the Cloud conflict before editing");
    EXPECT_EQ(store->editGate().cloudStatusBadge(), "Cloud · Conflict");
    // Cleared so that the lock alone explains the refusals that follow.
    store->cloudSession().setZavovozCloudConflictState(std::nullopt);

    // The lock runs out 60000 ms from now, far beyond the length of the test, so it is in force
    // for both checks.
    ZavovozCloudEditLockMetadata lock = lockOfAnotherMember(60000);
    setEditLock(lock);
    EXPECT_FALSE(store->ensureCanEdit());
    EXPECT_EQ(store->statusText(), "Ana is editing this project");
    EXPECT_EQ(store->editGate().cloudStatusBadge(), "Cloud · Read only");
    EXPECT_FALSE(store->editGate().cloudEditingStatus());

    // A display name of blanks counts as none, and the text falls back to the holder's e-mail
    // address. The lock is a local copy and has to be set again.
    lock.holderDisplayName = QStringLiteral("   ");
    setEditLock(lock);
    EXPECT_FALSE(store->ensureCanEdit());
    EXPECT_EQ(store->statusText(), "ana@example.com is editing this project");
}

TEST_F(EditGate, ExpiredLockOfAnotherMemberAllowsEditing)
{
    openCloudProject();
    // It ran out one second ago. Such a lock no longer blocks, but it is still reported as the
    // other editor's lock, so callers must ask isEditLockedByAnotherEditor before refusing an
    // edit.
    setEditLock(lockOfAnotherMember(-1000));
    EXPECT_FALSE(store->editGate().isEditLockedByAnotherEditor());
    EXPECT_TRUE(store->ensureCanEdit());
    EXPECT_TRUE(store->cloudSession().lastCloudProjectInteractionAt.has_value());
    // Editing is allowed but the user holds no lock yet, so the badge says viewing.
    EXPECT_EQ(store->editGate().cloudStatusBadge(), "Cloud · Viewing");
    EXPECT_TRUE(store->editGate().otherEditorCloudEditLock().has_value());
    EXPECT_TRUE(store->editGate().cloudEditingStatus());

    ZavovozCloudEditLockMetadata own;
    own.heldByCurrentUser = true;
    own.expiresAt = QDateTime::currentMSecsSinceEpoch() + 60000;
    own.lockToken = QStringLiteral("token");
    setEditLock(own);
    EXPECT_TRUE(store->editGate().holdsCloudEditLock());
    EXPECT_EQ(store->editGate().cloudStatusBadge(), "Cloud · Editing");
    EXPECT_FALSE(store->editGate().otherEditorCloudEditLock().has_value());
    // Being marked as the holder with time left is not enough: without a token the lock does not
    // count as held.
    own.lockToken = QString();
    setEditLock(own);
    EXPECT_FALSE(store->editGate().holdsCloudEditLock());
}

TEST_F(EditGate, AccountStatusLines)
{
    using Kind = StartScreenCloudStatus::Kind;
    // The first five members are the inputs the status line is drawn from, the last three the
    // expected answer.
    struct Case {
        bool loaded;
        bool session;
        bool unavailable;
        std::optional<QString> error;
        std::optional<ZavovozCloudAccount> account;
        Kind kind;
        QString message;
        std::optional<QString> button;
    };
    ZavovozCloudAccount team;
    team.onboardingComplete = true;
    team.organizationName = QStringLiteral("Acme");
    ZavovozCloudAccount noTeam;
    noTeam.onboardingComplete = true;
    // Copied from the complete team, so it has a team name and differs in the one flag; the flag
    // alone must turn connected into setup required.
    ZavovozCloudAccount unfinished = team;
    unfinished.onboardingRequired = true;
    const QString retry = QStringLiteral("Retry");
    // Several rows set more than one input to fix which wins. Loading beats an outage and a known
    // account; an outage beats being signed out, so nobody is asked to sign in to a service that
    // is down; a load error shows its own text. A session with neither account nor error counts as
    // unavailable.
    const Case cases[] = {
        { false, true, true, std::nullopt, team, Kind::checking, "Zavovoz is checking your Cloud account.",
            std::nullopt },
        { true, true, false, std::nullopt, team, Kind::connected, "Connected to Acme. New projects save to Cloud.",
            std::nullopt },
        { true, false, true, std::nullopt, std::nullopt, Kind::unavailable,
            "Zavovoz Cloud is temporarily unavailable — your local projects are still here.", retry },
        { true, true, false, QStringLiteral("Account is locked."), std::nullopt, Kind::unavailable,
            "Account is locked.", retry },
        { true, true, false, std::nullopt, std::nullopt, Kind::unavailable, "Zavovoz Cloud is temporarily unavailable.",
            retry },
        { true, true, false, std::nullopt, noTeam, Kind::setupRequired,
            "Create or choose a team to share projects with coworkers.", QStringLiteral("Finish Setup") },
        { true, true, false, std::nullopt, unfinished, Kind::setupRequired,
            "Finish Cloud setup to share projects with your team.", QStringLiteral("Finish Setup") },
        { true, false, false, std::nullopt, std::nullopt, Kind::signedOut,
            "Sign in to share projects and access Pro features.", QStringLiteral("Sign In") },
    };
    for (const Case& c : cases) {
        // Each round sets all five inputs, so no row depends on what the one before it left.
        identity.setHasLoadedInitialCloudData(c.loaded);
        identity.setCloudInitializationUnavailable(c.unavailable);
        identity.setCloudAccountLoadErrorMessage(c.error);
        identity.setCloudAccount(c.account);
        signIn->signedIn = c.session;
        const StartScreenCloudStatus status = store->editGate().cloudAccountStatusText();
        // The expected message is printed because it tells the rows apart, which the kind alone
        // does not.
        EXPECT_EQ(status.kind, c.kind) << c.message.toStdString();
        EXPECT_EQ(status.message, c.message);
        EXPECT_EQ(status.buttonTitle, c.button) << c.message.toStdString();
    }
}

} // namespace
} // namespace zavovoz::testing
