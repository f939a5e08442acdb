#include "AppServices/Updates/UpdateTitlebarButton.h"
#include "AppServices/Updates/UpdateController.h"
#include "AppServices/Updates/UpdateTitlebarAccessory.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

class NoUpdater : public SoftwareUpdater {
public:
    void start() override { }
    bool isStarted() const override { return false; }
    bool automaticallyChecksForUpdates() const override { return false; }
    void checkForUpdateInformation() override { }
    void checkForUpdates() override { ++checks; }
    bool canCheckForUpdates() const override { return false; }
    int checks = 0;
};

struct TopBar {
    TopBar()
        : updates({ QStringLiteral("zavovoz") }, [this](SoftwareUpdaterDelegate&) {
            auto made = std::make_unique<NoUpdater>();
            updater = made.get();
            return made;
        })
    {
        bar.resize(200, 40);
        accessory = new UpdateTitlebarAccessory(updates, {}, bar);
        accessory->move(100, 6);
    }

    UpdateController updates;
    NoUpdater* updater = nullptr;
    QWidget bar;
    UpdateTitlebarAccessory* accessory = nullptr;
};

void hover(QWidget* widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

TEST(UpdateTitlebarButtonTest, ShowsOnlyWhileAnUpdateIsAvailable)
{
    TopBar top;
    top.bar.show();
    UpdateTitlebarButton* button = top.bar.findChild<UpdateTitlebarButton*>(QStringLiteral("update-titlebar-button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Update Zavovoz"));
    EXPECT_EQ(button->text(), QStringLiteral("Update"));
    EXPECT_FALSE(top.accessory->isVisible());
    EXPECT_EQ(top.accessory->size(), QSize(82, 28));
    EXPECT_EQ(button->height(), 22);

    top.updates.didFindValidUpdate(QStringLiteral("2.0"));
    EXPECT_TRUE(top.accessory->isVisible());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Install Zavovoz 2.0"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(top.updater->checks, 1);

    top.updates.willFinishUpdateSession();
    QCoreApplication::processEvents();
    EXPECT_FALSE(top.accessory->isVisible());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Check for updates"));
}

TEST(UpdateTitlebarButtonTest, HoverAndPressChangeTheFillOnlyWhileEnabled)
{
    TopBar top;
    top.updates.didFindValidUpdate(QStringLiteral("2.0"));
    top.bar.show();
    UpdateTitlebarButton* button = top.accessory->button();
    EXPECT_DOUBLE_EQ(button->fillOpacity(), 1.0);
    EXPECT_DOUBLE_EQ(button->borderOpacity(), 0.14);

    button->setEnabled(false);
    hover(button, true);
    EXPECT_FALSE(button->isHovered());
    button->setEnabled(true);

    hover(button, true);
    EXPECT_TRUE(button->isHovered());
    ASSERT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(button->fillOpacity(), 0.94); }, 2000));
    EXPECT_DOUBLE_EQ(button->borderOpacity(), 0.22);
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(button->fillOpacity(), 0.82);
    QTest::mouseRelease(button, Qt::LeftButton);

    // A disabled button keeps the hover state it had.
    button->setEnabled(false);
    hover(button, false);
    EXPECT_TRUE(button->isHovered());
}

TEST(UpdateTitlebarButtonTest, DrawsWhiteOnBlueInBothAppearances)
{
    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        TopBar top;
        top.bar.setAutoFillBackground(true);
        QPalette palette = top.bar.palette();
        palette.setColor(QPalette::Window, DesignTokens::appBackground.resolved());
        top.bar.setPalette(palette);
        top.updates.didFindValidUpdate(QStringLiteral("2.0"));
        top.bar.show();
        const QImage image = top.bar.grab().toImage();
        if (!shots.isEmpty())
            image.save(QDir(shots).filePath(QStringLiteral("update-button-%1.png").arg(Appearance::rawValue(mode))));

        const QRect button = top.accessory->button()->geometry().translated(top.accessory->pos());
        const QColor fill = image.pixelColor(button.left() + 3, button.center().y());
        EXPECT_EQ(fill, DesignTokens::blue.resolved()) << Appearance::rawValue(mode).toStdString();
        int white = 0;
        for (int x = button.left(); x <= button.right(); ++x) {
            for (int y = button.top(); y <= button.bottom(); ++y)
                white += image.pixelColor(x, y).lightness() > 235 ? 1 : 0;
        }
        EXPECT_GT(white, 20); // the symbol and the label
        const QColor outside = image.pixelColor(10, 10);
        EXPECT_EQ(outside, DesignTokens::appBackground.resolved());
    }
    Appearance::instance().setMode(AppearanceMode::system);
}

} // namespace
