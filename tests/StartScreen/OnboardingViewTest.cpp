// First-run onboarding: each choice ends onboarding through the host's actions, the cloud
// choice also asks the window's store for the sign-in, and the cards stand side by side
// exactly while the column has room for both.

#include "StartScreenFixture.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/ZavovozLogoView.h"
#include "StartScreen/OnboardingCompletion.h"
#include "StartScreen/OnboardingView.h"
#include "Store/Cloud/StoreCloudAccount.h"

#include <QDir>
#include <QLabel>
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

TEST_F(OnboardingViewTest, TheSubtitleStandsEightUnderTheTitleAndTheCardsTwentyFourUnderIt)
{
    auto view = makeView();
    for (int viewportWidth : { 1180, 1000, 720 }) {
        SCOPED_TRACE(viewportWidth);
        showAt(*view, { 1180, 760 });
        for (int attempt = 0; attempt < 3 && view->viewport()->width() != viewportWidth; ++attempt) {
            view->resize(view->width() + viewportWidth - view->viewport()->width(), 760);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(view->viewport()->width(), viewportWidth);
        QLabel* title = nullptr;
        QLabel* subtitle = nullptr;
        for (QLabel* label : view->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Choose how to start"))
                title = label;
            if (label->text()
                == QStringLiteral("Start locally with private projects on this computer, or set up Zavovoz Cloud "
                                  "when you want to share projects with coworkers."))
                subtitle = label;
        }
        ASSERT_TRUE(title && subtitle);
        QWidget* local = view->findChild<QWidget*>(QLatin1String(OnboardingView::localCardIdentifier));
        ASSERT_NE(local, nullptr);
        const auto top = [&](QWidget* widget) { return widget->mapTo(view->widget(), QPoint(0, 0)).y(); };
        for (QLabel* label : { title, subtitle })
            EXPECT_EQ(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        EXPECT_EQ(top(subtitle) - (top(title) + title->height()), 8);
        EXPECT_EQ(top(local) - (top(subtitle) + subtitle->height()), 24);
    }
}

TEST_F(OnboardingViewTest, TheHeaderShowsTheProductWordmarkInItsFrameInBothAppearances)
{
    // Without the wordmark image the logo writes "zavovoz" in the kit's face, 32 points
    // (pixels here), black and italic, in the primary text colour of the appearance.
    const QFont font = ZavovozLogoView::fallbackFont();
    EXPECT_EQ(font.pixelSize(), 32);
    EXPECT_EQ(font.weight(), QFont::Black);
    EXPECT_TRUE(font.italic());
    EXPECT_EQ(font.families().value(0), QStringLiteral("Inter"));
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        SCOPED_TRACE(mode == AppearanceMode::dark ? "dark" : "light");
        Appearance::instance().setMode(mode);
        auto view = makeView();
        showAt(*view, { 1180, 760 });
        const QList<ZavovozLogoView*> logos = view->findChildren<ZavovozLogoView*>();
        ASSERT_EQ(logos.size(), 1);
        ZavovozLogoView* logo = logos.first();
        EXPECT_EQ(logo->size(), QSize(124, 30));
        EXPECT_EQ(logo->accessibleName(), QStringLiteral("Zavovoz"));
        EXPECT_FALSE(logo->showsImage());
        const QImage image = logo->grab().toImage();
        const QColor ink = DesignTokens::textPrimary.resolved();
        const QColor page = image.pixelColor(0, 0);
        int inked = 0;
        int edgeInk = 0; // the name is whole: no ink on the frame's left or right edge
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (qAbs(pixel.red() - ink.red()) < 8 && qAbs(pixel.green() - ink.green()) < 8
                    && qAbs(pixel.blue() - ink.blue()) < 8)
                    ++inked;
                if ((x == 0 || x == image.width() - 1) && pixel != page)
                    ++edgeInk;
            }
        }
        EXPECT_GT(inked, 200);
        EXPECT_EQ(edgeInk, 0);
    }
    Appearance::instance().setMode(AppearanceMode::light);
}

// Saves the page for a person to look at, light and dark, at the window's default and minimum
// size; runs only when ZAVOVOZ_GRAB_DIR names a folder.
TEST_F(OnboardingViewTest, GrabLightAndDark)
{
    const QString folder = qEnvironmentVariable("ZAVOVOZ_GRAB_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ZAVOVOZ_GRAB_DIR is not set";
    grabLightAndDark(folder, QStringLiteral("onboarding"), { QSize(1180, 760), QSize(1080, 720) },
        [&]() -> std::unique_ptr<QWidget> { return makeView(); });
}

} // namespace
} // namespace zavovoz::testing
