#include "CloudFakes.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/SheetButton.h"
#include "StartScreen/CloudProjectShareView.h"
#include "Store/Cloud/StoreEditGate.h"
#include "TestSupport/StoreContextAccess.h"
#include "Workspace/Share/LocalProjectShareSheets.h"
#include "Workspace/Share/ProjectShareFlow.h"
#include "Workspace/Share/ProjectShareSheet.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace zavovoz {
namespace {

using Kind = ProjectShareFlowState::Kind;

class ProjectShareSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        storeContext(*cloud.store).setHasActiveDocument(true);
        window.resize(1180, 760);
        window.show();
    }

    testing::CloudTestStore cloud;
    QWidget window;
    ProjectShareFlow flow { *cloud.store };
    ProjectShareSheet sheet { flow, *cloud.store, {}, &window };
};

TEST_F(ProjectShareSheetTest, ConfirmingWhileSignedOutClosesTheSheetBeforeTheSignInOpens)
{
    cloud.identity.setHasLoadedInitialCloudData(true);
    flow.shareActiveProject();
    ASSERT_TRUE(sheet.isVisible());
    auto* confirmation = qobject_cast<LocalProjectShareConfirmationSheet*>(sheet.body());
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->confirmButton()->text(), QStringLiteral("Sign In"));

    QTest::mouseClick(confirmation->confirmButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(cloud.bridge->authRequests.isEmpty());
    QTRY_COMPARE(cloud.bridge->authRequests.size(), 1);
    EXPECT_EQ(cloud.bridge->authRequests[0].second, QStringLiteral("share-active-project"));
}

TEST_F(ProjectShareSheetTest, TheConfirmationFollowsTheAccountAndTheInviteViewFollowsTheMove)
{
    flow.shareActiveProject();
    auto* confirmation = qobject_cast<LocalProjectShareConfirmationSheet*>(sheet.body());
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->confirmButton()->text(), QStringLiteral("Move to Cloud")) << "the account is loading";

    cloud.signIn->signedIn = true;
    cloud.identity.setHasLoadedInitialCloudData(true);
    cloud.identity.setCloudAccount(testing::CloudTestStore::readyAccount());
    QCoreApplication::processEvents();
    confirmation = qobject_cast<LocalProjectShareConfirmationSheet*>(sheet.body());
    ASSERT_TRUE(confirmation);
    QTest::mouseClick(confirmation->confirmButton(), Qt::LeftButton);
    auto* progress = qobject_cast<LocalProjectShareProgressSheet*>(sheet.body());
    ASSERT_TRUE(progress);
    EXPECT_FALSE(progress->cancelButton());

    cloud.bridge->moveCompletion(std::nullopt);
    EXPECT_TRUE(qobject_cast<CloudProjectShareView*>(sheet.body()));
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(ProjectShareSheetTest, ClosingTheSheetByAnyMeansReturnsTheFlowToIdle)
{
    cloud.signInReady();
    flow.shareActiveProject();
    flow.confirmMoveToCloud();
    ASSERT_EQ(flow.state().kind, Kind::uploading);
    sheet.reject();
    EXPECT_EQ(flow.state().kind, Kind::idle);

    flow.shareActiveProject();
    cloud.bridge->moveCompletion(QStringLiteral("Finish Cloud setup first."));
    flow.confirmMoveToCloud();
    cloud.bridge->moveCompletion(QStringLiteral("Finish Cloud setup first."));
    auto* failure = qobject_cast<LocalProjectShareFailureSheet*>(sheet.body());
    ASSERT_TRUE(failure);
    QTest::mouseClick(failure->okButton(), Qt::LeftButton);
    EXPECT_EQ(flow.state().kind, Kind::idle);
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(ProjectShareSheetTest, TheConfirmationTitleShowsAtMostTwoLines)
{
    const auto titleOf = [&](const QString& name) {
        LocalProjectShareConfirmationSheet confirmation(name, cloud.store->editGate().cloudAccessPolicy(), {}, {});
        return confirmation.findChild<QLabel*>(QStringLiteral("share-title"))->text();
    };
    EXPECT_EQ(titleOf(QStringLiteral("Roadmap")), QStringLiteral("Share Roadmap"));
    const QString shown = titleOf(QStringLiteral("Quarterly planning ").repeated(12));
    EXPECT_EQ(shown.count(u'\n'), 1);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
}

// A title that wraps pushes the form down: nothing is squeezed or overlaps, whatever the name.
TEST_F(ProjectShareSheetTest, TheInviteViewGrowsWithItsWrappedTitle)
{
    cloud.signIn->signedIn = true;
    cloud.identity.setHasLoadedInitialCloudData(true);
    cloud.identity.setCloudAccount(testing::CloudTestStore::readyAccount());
    flow.shareActiveProject();
    auto* confirmation = qobject_cast<LocalProjectShareConfirmationSheet*>(sheet.body());
    ASSERT_TRUE(confirmation);
    QTest::mouseClick(confirmation->confirmButton(), Qt::LeftButton);
    cloud.bridge->moveCompletion(std::nullopt);
    auto* view = qobject_cast<CloudProjectShareView*>(sheet.body());
    ASSERT_TRUE(view);
    const QString names[] = {
        QStringLiteral("Roadmap"),
        QStringLiteral("Quarterly roadmap with a much longer name that wraps onto a second line"),
        QStringLiteral("Quarterly planning ").repeated(8),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ZavovozCloudActiveProject project;
        project.id = QUuid::createUuid();
        project.name = name;
        project.canEdit = true;
        project.canManage = true;
        cloud.store->cloudSession().setActiveZavovozCloudProject(project);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const auto* title = view->findChild<QLabel*>(QStringLiteral("cloud-share-title"));
        QWidget* email = view->emailField()->parentWidget();
        const auto inView = [&](const QWidget* widget) { return QRect(widget->mapTo(view, QPoint()), widget->size()); };
        EXPECT_EQ(view->width(), 520);
        EXPECT_GE(title->height(), title->heightForWidth(title->width()));
        // Each form row keeps the height it asks for.
        for (const QWidget* row : { email->parentWidget(), static_cast<QWidget*>(view->rolePicker()),
                 static_cast<QWidget*>(view->inviteButton()) })
            EXPECT_GE(row->height(), row->sizeHint().height()) << row->metaObject()->className();
        EXPECT_EQ(email->height(), email->minimumHeight());
        EXPECT_LT(inView(title).bottom(), inView(email).top());
        EXPECT_LT(inView(email).bottom(), inView(view->rolePicker()).top());
        EXPECT_LT(inView(view->rolePicker()).bottom(), inView(view->inviteButton()).top());
        EXPECT_LE(inView(view->inviteButton()).bottom(), view->height() - 24);
    }
}

// The confirmation of a signed-in account that has not finished its set-up, light and dark, at
// the default and the smallest window; written when ZAVOVOZ_SCREEN_GRAB_DIR names a folder.
TEST_F(ProjectShareSheetTest, GrabTheConfirmationOfAnUnfinishedAccount)
{
    const QString folder = qEnvironmentVariable("ZAVOVOZ_SCREEN_GRAB_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "no grab folder";
    cloud.signIn->signedIn = true;
    cloud.identity.setHasLoadedInitialCloudData(true);
    ZavovozCloudAccount unfinished = testing::CloudTestStore::readyAccount();
    unfinished.onboardingComplete = false;
    cloud.identity.setCloudAccount(unfinished);
    flow.shareActiveProject();
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
            window.resize(size);
            QTest::qWait(30);
            const QString name = QStringLiteral("%1/share-unfinished-%2-%3.png")
                                     .arg(folder, mode == AppearanceMode::dark ? "dark" : "light")
                                     .arg(size.width());
            ASSERT_TRUE(sheet.isVisible());
            EXPECT_TRUE(sheet.grab().save(name));
        }
    }
    Appearance::instance().setMode(AppearanceMode::light);
}

} // namespace
} // namespace zavovoz
