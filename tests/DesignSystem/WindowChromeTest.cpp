#include "DesignSystem/WindowChrome.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetSidebarBackground.h"
#include "DesignSystem/TitlebarDoubleClickBridge.h"
#include "DesignSystem/WindowChromeDoubleClickArea.h"

#include "KitFixture.h"
#include "TestSupport/TemporaryFolder.h"

#include <QMouseEvent>
#include <QScreen>
#include <QSettings>

using namespace zavovoz;

namespace {

class WindowChromeWidget : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        QCoreApplication::setOrganizationName(QStringLiteral("ZavovozTests"));
        QCoreApplication::setApplicationName(QStringLiteral("DesignSystemTests"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    }

    static void setAction(const char* value)
    {
        QSettings settings;
        if (value)
            settings.setValue(QString::fromLatin1(WindowChrome::doubleClickSettingKey), QString::fromLatin1(value));
        else
            settings.remove(QString::fromLatin1(WindowChrome::doubleClickSettingKey));
    }

    static QMouseEvent press(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        return QMouseEvent(type, at, at, at, button, button, Qt::NoModifier);
    }

    zavovoz::testing::TemporaryFolder folder;
};

} // namespace

TEST(WindowChrome, ZoomMovesBetweenTheVisibleAreaAndTheCentredStandardFrame)
{
    const QRect visible(0, 25, 1920, 1055);
    const QRect standard = WindowChrome::standardFrame(visible);
    EXPECT_EQ(standard.size(), QSize(1180, 760));
    EXPECT_EQ(standard.center(), visible.center());
    EXPECT_EQ(WindowChrome::standardFrame(QRect(0, 0, 1000, 700)), QRect(0, 0, 1000, 700));

    struct Case {
        const char* what;
        QRect frame;
        bool maximized;
        QRect target;
    };
    const Case cases[] = {
        { "a normal window zooms to the visible area", QRect(100, 100, 1100, 700), false, visible },
        { "the standard frame zooms to the visible area", standard, false, visible },
        { "filling the visible area goes back", visible, false, standard },
        { "within two points still fills", visible.adjusted(2, 0, 0, -2), false, standard },
        { "three points off does not", visible.adjusted(3, 0, 0, 0), false, visible },
        { "maximised away from the standard size goes back", QRect(0, 25, 1500, 900), true, standard },
        { "maximised at the standard size zooms", standard, true, visible },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowChrome::zoomTarget(c.frame, visible, c.maximized), c.target) << c.what;
}

TEST_F(WindowChromeWidget, OnlyALeftDoubleClickInTheTitleStripCounts)
{
    auto* button = new QWidget(window.get());
    button->setGeometry(8, 8, 14, 14); // a window button of the application's own
    show();
    button->show();
    const QList<QWidget*> buttons { button };
    struct Case {
        const char* what;
        QEvent::Type type;
        QPointF at;
        Qt::MouseButton button;
        bool counts;
    };
    const Case cases[] = {
        { "double click 36 points down", QEvent::MouseButtonDblClick, { 200, 36 }, Qt::LeftButton, true },
        { "double click 37 points down", QEvent::MouseButtonDblClick, { 200, 37 }, Qt::LeftButton, false },
        { "single click", QEvent::MouseButtonPress, { 200, 10 }, Qt::LeftButton, false },
        { "right double click", QEvent::MouseButtonDblClick, { 200, 10 }, Qt::RightButton, false },
        { "within 6 points of a window button", QEvent::MouseButtonDblClick, { 27, 10 }, Qt::LeftButton, false },
        { "7 points from a window button", QEvent::MouseButtonDblClick, { 29, 10 }, Qt::LeftButton, true },
    };
    for (const auto& c : cases) {
        const QMouseEvent event = press(c.type, c.at, c.button);
        EXPECT_EQ(WindowChrome::isTitlebarDoubleClick(&event, window.get(), window.get(), buttons), c.counts) << c.what;
    }
    QWidget other;
    const QMouseEvent inOther = press(QEvent::MouseButtonDblClick, { 200, 10 });
    EXPECT_FALSE(WindowChrome::isTitlebarDoubleClick(&inOther, &other, window.get()));
    window->showFullScreen();
    EXPECT_FALSE(WindowChrome::isTitlebarDoubleClick(&inOther, window.get(), window.get()));
}

TEST_F(WindowChromeWidget, TheBridgePerformsTheSavedActionAndConsumesTheDoubleClick)
{
    auto* strip = new ClickTarget;
    strip->setFixedHeight(30);
    auto* body = new ClickTarget;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(strip);
    layout->addWidget(body, 1);
    TitlebarDoubleClickBridge bridge;
    bridge.attach(window.get());
    show();
    const QRect visible = window->screen()->availableGeometry();

    setAction("None");
    const QRect before = window->geometry();
    QTest::mouseDClick(strip, Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_EQ(strip->doubleClicks, 0) << "consumed even when nothing happens";
    EXPECT_EQ(window->geometry(), before);

    setAction(nullptr);
    QTest::mouseDClick(strip, Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_TRUE(WindowChrome::matchesFrame(window->frameGeometry(), visible));

    // Below the strip the double click is the view's own.
    QTest::mouseDClick(body, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(body->doubleClicks, 1);
    // So is that of a control in the strip that a click focuses.
    auto* field = new ClickTarget;
    field->setParent(strip);
    field->setFocusPolicy(Qt::StrongFocus);
    field->setGeometry(100, 0, 80, 30);
    field->show();
    QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(field->doubleClicks, 1);

    setAction("Minimize");
    QTest::mouseDClick(strip, Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_TRUE(window->isMinimized());

    bridge.detach();
    window->showNormal();
    QTest::mouseDClick(strip, Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_EQ(strip->doubleClicks, 1);
}

TEST_F(WindowChromeWidget, ACustomTitleAreaPerformsTheActionOnADoubleClickAnywhereInIt)
{
    auto* area = new WindowChromeDoubleClickArea;
    area->setFixedHeight(60);
    layout->addStretch(1);
    layout->addWidget(area); // far below the title strip: the area is a title of its own
    show();
    const QRect visible = window->screen()->availableGeometry();
    setAction(nullptr);
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_FALSE(WindowChrome::matchesFrame(window->frameGeometry(), visible));
    QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_TRUE(WindowChrome::matchesFrame(window->frameGeometry(), visible));
}

TEST_F(WindowChromeWidget, TheSidebarBackgroundFollowsTheAppearance)
{
    auto* sidebar = new SheetSidebarBackground;
    sidebar->setFixedSize(40, 40);
    layout->addWidget(sidebar);
    show();
    EXPECT_EQ(pixel(sidebar, { 20, 20 }), QColor(0xFCFBFA));
    Appearance::instance().setMode(AppearanceMode::dark);
    EXPECT_EQ(pixel(sidebar, { 20, 20 }), QColor(0x232220));
}
