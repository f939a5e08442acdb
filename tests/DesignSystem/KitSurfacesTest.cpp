#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Surfaces/SheetClickAwayDialog.h"
#include "DesignSystem/Surfaces/SheetPopover.h"
#include "DesignSystem/Surfaces/SheetPopoverContainer.h"

#include "KitFixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace zavovoz;

using KitSurfaces = KitFixture;

TEST_F(KitSurfaces, APopoverClosesOnAClickOutsideIt)
{
    auto* anchor = new QPushButton("Anchor");
    auto* elsewhere = new QPushButton("Elsewhere");
    layout->addWidget(anchor);
    layout->addWidget(elsewhere);
    show();
    auto* inside = new QPushButton("Inside");
    SheetPopover popover(new SheetPopoverContainer(280, inside), window.get());
    QSignalSpy closed(&popover, &SheetPopover::closed);
    popover.showBelow(anchor);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));

    QTest::mouseClick(inside, Qt::LeftButton);
    EXPECT_TRUE(popover.isVisible()) << "a click inside leaves it open";
    EXPECT_EQ(closed.count(), 0);

    // Through the window, as the platform delivers it, far from the popover.
    const QPoint outside(window->width() - 4, window->height() - 4);
    ASSERT_FALSE(popover.geometry().contains(window->mapToGlobal(outside)));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, outside);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popover.isVisible(); }, 2000));
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(KitSurfaces, APopoverContainerIsExactlyItsWidth)
{
    auto* content = new QLabel(QString("Content that asks for far more room than the popover has. ").repeated(5));
    content->setWordWrap(true);
    auto* container = new SheetPopoverContainer(300, content);
    layout->addWidget(container, 0, Qt::AlignLeft);
    show();
    EXPECT_EQ(container->width(), 300);
    EXPECT_EQ(content->width(), 300 - 32);
}

TEST_F(KitSurfaces, TheScrimDismissesOnceAndThePanelKeepsItsClicks)
{
    auto* host = new QWidget;
    auto* beneath = new QPushButton("Beneath", host);
    beneath->setGeometry(0, 0, 120, 40);
    layout->addWidget(host);
    show();
    SheetClickAwayDialog dialog(host);
    QSignalSpy dismissed(&dialog, &SheetClickAwayDialog::dismissed);
    QSignalSpy beneathClicks(beneath, &QAbstractButton::clicked);

    // With nothing shown the host takes clicks everywhere.
    QTest::mouseClick(beneath, Qt::LeftButton);
    EXPECT_EQ(beneathClicks.count(), 1);
    EXPECT_FALSE(dialog.isVisible());

    auto* panelButton = new QPushButton("Save");
    panelButton->setFixedSize(100, 30);
    dialog.present(panelButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.geometry(), host->rect());
    EXPECT_EQ(dialog.objectName(), "sheet-click-away-dialog");
    EXPECT_EQ(dialog.scrim()->objectName(), "sheet-click-away-dialog-scrim");
    EXPECT_EQ(dialog.scrim()->accessibleName(), "Dismiss dialog");
    EXPECT_EQ(dialog.panel()->geometry().center(), host->rect().center());

    QSignalSpy panelClicks(panelButton, &QAbstractButton::clicked);
    QTest::mouseClick(panelButton, Qt::LeftButton);
    EXPECT_EQ(panelClicks.count(), 1);
    EXPECT_TRUE(dialog.isPresented());

    // What lies under the host's button now is the scrim: the first click there only closes the dialog.
    QWidget* hit = host->childAt(beneath->geometry().center());
    ASSERT_EQ(hit, dialog.scrim());
    EXPECT_EQ(host->childAt(host->rect().center()), panelButton);
    QTest::mouseClick(hit, Qt::LeftButton);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(beneathClicks.count(), 1);
    EXPECT_FALSE(dialog.isPresented());
    EXPECT_FALSE(dialog.isVisible());
}
