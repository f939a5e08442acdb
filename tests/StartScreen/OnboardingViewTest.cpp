// First-run onboarding: each choice ends onboarding through the host's actions, the cloud
// choice also asks the window's store for the sign-in, and the cards stand side by side
// exactly while the column has room for both.

#include "StartScreenFixture.h"

#include "DesignSystem/SheetButton.h"
#include "StartScreen/OnboardingCompletion.h"
#include "StartScreen/OnboardingView.h"
#include "Store/Cloud/StoreCloudAccount.h"

#include <QScrollBar>
#include <QTest>

namespace zavovoz::testing {
namespace {

class OnboardingViewTest : public StartScreenFixture {
protected:
    // The main window's two actions.
    std::unique_ptr<OnboardingView> makeView()
    {
        return std::make_unique<OnboardingView>(
            [] {
                QSettings settings;
                setHasCompletedOnboarding(settings, true);
            },
            [this] {
                QSettings settings;
                setHasCompletedOnboarding(settings, true);
                store->cloudAccount().presentCloudAuth(ZavovozCloudAuthPresentationMode::signIn, std::nullopt);
            });
    }
    static bool completed() { return hasCompletedOnboarding(QSettings()); }
};

TEST_F(OnboardingViewTest, ContinueEndsOnboardingForGoodAndAsksNothingOfTheCloud)
{
    ASSERT_FALSE(completed());
    auto view = makeView();
    showAt(*view, { 1180, 760 });
    EXPECT_EQ(view->objectName(), QStringLiteral("onboarding-screen"));
    QTest::mouseClick(view->continueButton(), Qt::LeftButton);
    EXPECT_TRUE(completed());
    EXPECT_FALSE(store->cloudSession().cloudAuthPresentation());
    // Kept in the settings file: a new settings object (a later launch) reads it too.
    QSettings().sync();
    EXPECT_TRUE(QSettings().value(QLatin1String(hasCompletedOnboardingKey)).toBool());
}

TEST_F(OnboardingViewTest, TheCloudChoiceEndsOnboardingAndAsksForTheSignIn)
{
    auto view = makeView();
    showAt(*view, { 1180, 760 });
    QTest::mouseClick(view->cloudButton(), Qt::LeftButton);
    EXPECT_TRUE(completed());
    const auto& presentation = store->cloudSession().cloudAuthPresentation();
    ASSERT_TRUE(presentation);
    EXPECT_EQ(presentation->mode, ZavovozCloudAuthPresentationMode::signIn);
    EXPECT_FALSE(presentation->nextIntent);
    EXPECT_EQ(store->statusText(), QStringLiteral("Opened Zavovoz Cloud sign in"));
    // Closing the sign-in panel does not bring onboarding back.
    store->cloudSession().setCloudAuthPresentation(std::nullopt);
    EXPECT_TRUE(completed());
}

TEST_F(OnboardingViewTest, TheCardsStandSideBySideWhileTheColumnHoldsBothAndStackBelowThat)
{
    auto view = makeView();
    // The page pads the column by 48 points on each side: 1000 points of viewport hold both.
    for (int viewportWidth : { 1180, 1000, 999, 720 }) {
        SCOPED_TRACE(viewportWidth);
        showAt(*view, { 1180, 760 });
        for (int attempt = 0; attempt < 3 && view->viewport()->width() != viewportWidth; ++attempt) {
            view->resize(view->width() + viewportWidth - view->viewport()->width(), 760);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(view->viewport()->width(), viewportWidth);
        const bool sideBySide = viewportWidth >= 1000;
        EXPECT_EQ(view->cardsSideBySide(), sideBySide);
        QWidget* local = view->findChild<QWidget*>(QLatin1String(OnboardingView::localCardIdentifier));
        QWidget* cloud = view->findChild<QWidget*>(QLatin1String(OnboardingView::cloudCardIdentifier));
        ASSERT_TRUE(local && cloud);
        if (sideBySide) {
            EXPECT_EQ(local->width(), OnboardingView::cardWidth);
            EXPECT_EQ(cloud->width(), OnboardingView::cardWidth);
            EXPECT_EQ(local->y(), cloud->y());
            EXPECT_EQ(cloud->x() - local->geometry().right() - 1, OnboardingView::cardSpacing);
        } else {
            EXPECT_EQ(local->x(), cloud->x());
            EXPECT_GT(cloud->y(), local->geometry().bottom());
            EXPECT_EQ(local->width(), cloud->width());
            EXPECT_EQ(local->width(), qMin(920, viewportWidth - 96));
        }
        // Nothing is cut at either width: the cards' buttons are inside the page.
        EXPECT_TRUE(view->widget()->rect().contains(
            view->cloudButton()->mapTo(view->widget(), view->cloudButton()->rect().bottomRight())));
    }
}

} // namespace
} // namespace zavovoz::testing
