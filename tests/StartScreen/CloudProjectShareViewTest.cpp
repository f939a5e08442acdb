// The share view: which addresses may be invited, and an invitation through the store to a
// cloud side that answers when the test says: sending, sent and refused.

#include "StartScreenFixture.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetFieldChrome.h"
#include "DesignSystem/SheetLabel.h"
#include "StartScreen/CloudProjectShareView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace zavovoz::testing {
namespace {

class CloudProjectShareViewTest : public StartScreenFixture {
protected:
    ZavovozCloudActiveProject openManagedProject(const QString& name = QStringLiteral("Launch plan"))
    {
        signIn->signedIn = true;
        ZavovozCloudActiveProject project;
        project.id = QUuid::createUuid();
        project.name = name;
        project.canEdit = true;
        project.canManage = true;
        store->cloudSession().setActiveZavovozCloudProject(project);
        return project;
    }
    std::unique_ptr<CloudProjectShareView> makeView()
    {
        auto view = std::make_unique<CloudProjectShareView>(*store, [this] { ++dismissals; });
        view->show();
        return view;
    }
    static void type(CloudProjectShareView& view, const QString& text)
    {
        view.emailField()->clear();
        QTest::keyClicks(view.emailField(), text);
    }
    int dismissals = 0;
};

TEST_F(CloudProjectShareViewTest, OnlyAPlausibleAddressEnablesInvite)
{
    struct Case {
        const char* email;
        bool plausible;
    };
    const Case cases[] = {
        { "", false },
        { "coworker", false },
        { "@example.com", false },
        { "ana@", false },
        { "ana@example", false },
        { "ana@example.com", true },
        { "  ana@example.com \n", true },
        { "ana@example.", true },
        { "ana@ex.com@x", true },
        { "a@b.c", true },
    };
    openManagedProject();
    auto view = makeView();
    for (const Case& test : cases) {
        EXPECT_EQ(CloudProjectShareView::isPlausibleEmail(QString::fromUtf8(test.email)), test.plausible) << test.email;
        view->emailField()->setText(QString::fromUtf8(test.email));
        EXPECT_EQ(view->inviteButton()->isEnabled(), test.plausible) << test.email;
    }
}

TEST_F(CloudProjectShareViewTest, TheTitleNamesTheOpenCloudProject)
{
    auto view = makeView();
    EXPECT_EQ(
        view->findChild<SheetLabel*>(QStringLiteral("cloud-share-title"))->text(), QStringLiteral("Share Project"));
    openManagedProject(QStringLiteral("Quarterly roadmap"));
    EXPECT_EQ(view->findChild<SheetLabel*>(QStringLiteral("cloud-share-title"))->text(),
        QStringLiteral("Share Quarterly roadmap"));
    EXPECT_EQ(view->width(), 520);
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(CloudProjectShareViewTest, AnInvitationIsSentTrimmedAndItsSuccessClearsTheField)
{
    const ZavovozCloudActiveProject project = openManagedProject();
    auto view = makeView();
    EXPECT_EQ(view->rolePicker()->currentText(), QStringLiteral("Can edit"));
    view->rolePicker()->setCurrentIndex(view->rolePicker()->findText(QStringLiteral("Can view")));
    type(*view, QStringLiteral("  ana@example.com  "));
    // The address field keeps its plain border while typed in.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QTest::mouseClick(view->emailField(), Qt::LeftButton);
    auto* emailChrome = qobject_cast<SheetFieldChrome*>(view->emailField()->parentWidget());
    ASSERT_NE(emailChrome, nullptr);
    EXPECT_TRUE(emailChrome->isFocused());
    EXPECT_EQ(emailChrome->currentBorderWidth(), 1.0);
    QTest::keyClick(view->emailField(), Qt::Key_Return);
    EXPECT_TRUE(cloud.invitations.isEmpty()) << "Return sends nothing";
    QTest::mouseClick(view->inviteButton(), Qt::LeftButton);

    ASSERT_EQ(cloud.invitations.size(), 1);
    EXPECT_EQ(cloud.invitations.first().projectID, project.id);
    EXPECT_EQ(cloud.invitations.first().email, QStringLiteral("ana@example.com"));
    EXPECT_EQ(cloud.invitations.first().role, ZavovozCloudProjectRole::viewer);
    // In flight: one invitation only, the rest of the panel stays usable.
    EXPECT_EQ(view->inviteButton()->text(), QStringLiteral("Sending..."));
    EXPECT_FALSE(view->inviteButton()->isEnabled());
    QTest::mouseClick(view->inviteButton(), Qt::LeftButton);
    EXPECT_EQ(cloud.invitations.size(), 1);
    EXPECT_TRUE(view->emailField()->isEnabled());

    cloud.invitations.first().done(nullptr);
    EXPECT_TRUE(view->email().isEmpty());
    EXPECT_EQ(view->successMessage(), QStringLiteral("Invitation sent."));
    EXPECT_TRUE(view->successLabel()->isVisible());
    EXPECT_EQ(view->successLabel()->color(), DesignTokens::green);
    EXPECT_EQ(view->role(), ZavovozCloudProjectRole::viewer);
    EXPECT_EQ(view->inviteButton()->text(), QStringLiteral("Invite"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Project invitation sent"));
}

TEST_F(CloudProjectShareViewTest, ARefusalShowsTheServicesWordsAndKeepsTheAddress)
{
    openManagedProject();
    auto view = makeView();
    type(*view, QStringLiteral("ana@example.com"));
    QTest::mouseClick(view->inviteButton(), Qt::LeftButton);
    cloud.invitations.takeFirst().done(nullptr);
    ASSERT_TRUE(view->successMessage());

    type(*view, QStringLiteral("bo@example.com"));
    QTest::mouseClick(view->inviteButton(), Qt::LeftButton);
    // A new invitation removes the old success at once.
    EXPECT_FALSE(view->successLabel()->isVisible());
    cloud.invitations.takeFirst().done(
        std::make_exception_ptr(ServiceRefusal(QStringLiteral("This person is already a member."))));
    EXPECT_EQ(view->errorLabel()->text(), QStringLiteral("This person is already a member."));
    EXPECT_TRUE(view->errorLabel()->isVisible());
    EXPECT_EQ(view->errorLabel()->color(), DesignTokens::coral);
    EXPECT_EQ(view->email(), QStringLiteral("bo@example.com"));
    EXPECT_FALSE(view->successMessage());

    // A failure without a sentence of its own reads plainly; the next request clears it.
    QTest::mouseClick(view->inviteButton(), Qt::LeftButton);
    EXPECT_FALSE(view->errorLabel()->isVisible());
    cloud.invitations.takeFirst().done(std::make_exception_ptr(std::runtime_error("socket closed")));
    EXPECT_EQ(view->errorLabel()->text(), QStringLiteral("Project invitation could not be sent."));
}

TEST_F(CloudProjectShareViewTest, TheStoreRefusesWithoutAProjectTheUserManagesAndIgnoresALateReply)
{
    ZavovozCloudActiveProject project = openManagedProject();
    project.canManage = false;
    store->cloudSession().setActiveZavovozCloudProject(project);
    auto view = makeView();
    type(*view, QStringLiteral("ana@example.com"));
    QTest::mouseClick(view->inviteButton(), Qt::LeftButton);
    EXPECT_TRUE(cloud.invitations.isEmpty());
    EXPECT_FALSE(store->cloudSession().isCloudSharingLoading());

    openManagedProject(QStringLiteral("First"));
    QTest::mouseClick(view->inviteButton(), Qt::LeftButton);
    ASSERT_EQ(cloud.invitations.size(), 1);
    openManagedProject(QStringLiteral("Second"));
    store->cloudSession().setIsCloudSharingLoading(false);
    cloud.invitations.takeFirst().done(nullptr);
    EXPECT_FALSE(view->successMessage());
    EXPECT_EQ(view->email(), QStringLiteral("ana@example.com"));
}

} // namespace
} // namespace zavovoz::testing
