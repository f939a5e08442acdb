// Emptying a layout that is built again: nested layouts and spacers go, the widgets leave the
// window at once and are deleted now or once the click that asked for the rebuild returns.
#include "DesignSystem/LayoutClearing.h"

#include "KitFixture.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <functional>

using namespace zavovoz;

using LayoutClearingTest = KitFixture;

namespace {

struct Filled {
    QPointer<QLabel> top;
    QPointer<QLabel> nested;
    QPointer<QPushButton> button;
};

Filled fill(QVBoxLayout& layout, QWidget& window)
{
    Filled made { new QLabel(QStringLiteral("Top"), &window), new QLabel(QStringLiteral("Nested"), &window),
        new QPushButton(QStringLiteral("Rebuild"), &window) };
    layout.addWidget(made.top);
    auto* row = new QHBoxLayout;
    row->addWidget(made.nested);
    row->addStretch(1);
    layout.addLayout(row);
    layout.addSpacing(8);
    layout.addWidget(made.button);
    // Widgets added to a window already shown stay hidden until shown.
    for (QWidget* widget :
        { static_cast<QWidget*>(made.top), static_cast<QWidget*>(made.nested), static_cast<QWidget*>(made.button) })
        widget->show();
    return made;
}

} // namespace

TEST_F(LayoutClearingTest, EveryItemGoesAndTheWidgetsLeaveTheWindowNowOrLater)
{
    for (const LayoutClearing::Widgets widgets :
        { LayoutClearing::Widgets::deleteNow, LayoutClearing::Widgets::deleteLater }) {
        const Filled made = fill(*layout, *window);
        const QList<QPointer<QWidget>> all { made.top.data(), made.nested.data(), made.button.data() };
        show();
        ASSERT_TRUE(made.top->isVisible());

        LayoutClearing::clear(*layout, widgets);
        EXPECT_EQ(layout->count(), 0);
        EXPECT_TRUE(layout->findChildren<QLayout*>().isEmpty());
        EXPECT_TRUE(window->findChildren<QLabel*>().isEmpty());
        for (const QPointer<QWidget>& widget : all) {
            if (widgets == LayoutClearing::Widgets::deleteNow) {
                EXPECT_EQ(widget, nullptr);
            } else {
                ASSERT_NE(widget, nullptr) << "deleted before the event that led here returned";
                EXPECT_FALSE(widget->isVisible());
                EXPECT_EQ(widget->parent(), nullptr);
            }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(made.top.isNull() && made.nested.isNull() && made.button.isNull());
    }
}

TEST_F(LayoutClearingTest, AButtonMayRebuildTheLayoutItSitsInFromItsOwnClick)
{
    Filled made = fill(*layout, *window);
    int rebuilds = 0;
    std::function<void()> connectRebuild;
    connectRebuild = [&] {
        QObject::connect(made.button, &QPushButton::clicked, window.get(), [&] {
            ++rebuilds;
            LayoutClearing::clear(*layout);
            made = fill(*layout, *window);
            made.top->setText(QStringLiteral("Rebuilt %1").arg(rebuilds));
            connectRebuild();
        });
    };
    connectRebuild();
    show();

    for (int click = 1; click <= 2; ++click) {
        QTest::mouseClick(made.button, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(rebuilds, click);
        const QList<QLabel*> labels = window->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 2);
        EXPECT_EQ(made.top->text(), QStringLiteral("Rebuilt %1").arg(click));
        EXPECT_EQ(window->findChildren<QPushButton*>().size(), 1);
    }
}
