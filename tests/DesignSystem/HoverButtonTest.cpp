#include "DesignSystem/HoverButton.h"
#include "DesignSystem/Controls/SheetDashedAddButton.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/EasedProgress.h"
#include "DesignSystem/Rows/SheetNavigationRow.h"
#include "DesignSystem/SheetButton.h"

#include "KitFixture.h"

#include <QAbstractAnimation>
#include <QPainter>
#include <QPixmap>
#include <functional>

using namespace zavovoz;

namespace {

using HoverButtons = KitFixture;

class TestHoverButton : public HoverButton {
public:
    using HoverButton::HoverTurns;
    using HoverButton::setHovered;
    explicit TestHoverButton(HoverTurns turns)
        : HoverButton(nullptr, turns)
    {
        setMinimumSize(80, 24);
    }
    QList<bool> changes;

protected:
    void paintEvent(QPaintEvent*) override { }
    void hoverDidChange(bool hovered) override { changes.append(hovered); }
};

TEST_F(HoverButtons, TheHoverFollowsThePointerAsTheButtonSaysAndEasesToItsEnd)
{
    using Turns = TestHoverButton::HoverTurns;
    struct Case {
        Turns turns;
        bool enabled;
        bool followsPointer;
    };
    const Case cases[] = {
        { Turns::withPointer, true, true },
        { Turns::withPointer, false, true },
        { Turns::withPointerWhileEnabled, true, true },
        { Turns::withPointerWhileEnabled, false, false },
        { Turns::byOwner, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.turns) << " enabled " << c.enabled);
        auto* button = new TestHoverButton(c.turns);
        button->setEnabled(c.enabled);
        layout->addWidget(button);
        show();
        hover(button);
        EXPECT_EQ(button->isHovered(), c.followsPointer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !button->isHoverAnimating(); }, 2000));
        EXPECT_EQ(button->hoverProgress(), c.followsPointer ? 1.0 : 0.0);
        unhover(button);
        EXPECT_FALSE(button->isHovered());
        EXPECT_EQ(button->changes, c.followsPointer ? QList<bool>({ true, false }) : QList<bool>());
        // The owner turns it whatever the pointer does; a turn to where it is heading is none.
        button->setHovered(true);
        button->setHovered(true);
        EXPECT_TRUE(button->isHovered());
        EXPECT_EQ(button->changes.size(), c.followsPointer ? 3 : 1);
        delete button;
    }
}

// Grabs of the kit's hover buttons at rest and hovered (the easing settled), light and dark, at
// their default and their minimum size; written when ZAVOVOZ_SCREEN_GRAB_DIR names a folder.
TEST_F(HoverButtons, GrabAtRestAndHoveredLightAndDark)
{
    const QString folder = qEnvironmentVariable("ZAVOVOZ_SCREEN_GRAB_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "no grab folder";
    struct Shot {
        const char* name;
        std::function<QWidget*()> make;
    };
    const Shot shots[] = {
        { "button-outline", [] { return new SheetButton(SheetButtonVariant::outline, QStringLiteral("Import")); } },
        { "button-primary", [] { return new SheetButton(SheetButtonVariant::primary, QStringLiteral("Continue")); } },
        { "dashed-add",
            [] { return new SheetDashedAddButton(QStringLiteral("Add a table"), DesignTokens::bodyFont); } },
        { "navigation-row",
            [] {
                return new SheetNavigationRow(QStringLiteral("Local AI"), QStringLiteral("Models on this computer"),
                    QStringLiteral("sparkles"), DesignTokens::plum, DesignTokens::secondaryBackground);
            } },
    };
    show();
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        const QString look = mode == AppearanceMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
        // One row a button: at its default size at rest and hovered, then at its minimum size.
        QList<QList<QPixmap>> rows;
        for (const Shot& shot : shots) {
            QList<QPixmap>& row = rows.emplace_back();
            for (const bool minimum : { false, true }) {
                QWidget* widget = shot.make();
                layout->addWidget(widget, 0, Qt::AlignLeft | Qt::AlignTop);
                layout->activate();
                const QSize size = minimum ? widget->minimumSizeHint().expandedTo(widget->minimumSize())
                                           : widget->sizeHint().expandedTo(QSize(240, 0));
                widget->setFixedSize(size.expandedTo(QSize(1, 1)));
                for (const bool hovered : { false, true }) {
                    if (hovered)
                        hover(widget);
                    QTest::qWait(DesignTokens::hoverAnimation.milliseconds + 100);
                    row.append(widget->grab());
                    const QString name = QStringLiteral("%1/%2-%3-%4-%5.png")
                                             .arg(folder, QLatin1String(shot.name),
                                                 minimum ? QStringLiteral("minimum") : QStringLiteral("default"),
                                                 hovered ? QStringLiteral("hovered") : QStringLiteral("rest"), look);
                    EXPECT_TRUE(row.last().save(name)) << shot.name;
                }
                delete widget;
            }
        }
        // The grabs on the window's background, to be looked at side by side.
        constexpr int gap = 12;
        int width = gap;
        int height = gap;
        for (const QList<QPixmap>& row : rows) {
            int rowWidth = gap;
            int rowHeight = 0;
            for (const QPixmap& grab : row) {
                rowWidth += grab.width() + gap;
                rowHeight = qMax(rowHeight, grab.height());
            }
            width = qMax(width, rowWidth);
            height += rowHeight + gap;
        }
        QImage sheet(width, height, QImage::Format_ARGB32);
        sheet.fill(DesignTokens::appBackground.resolved());
        QPainter painter(&sheet);
        int y = gap;
        for (const QList<QPixmap>& row : rows) {
            int x = gap;
            int rowHeight = 0;
            for (const QPixmap& grab : row) {
                painter.drawPixmap(x, y, grab);
                x += grab.width() + gap;
                rowHeight = qMax(rowHeight, grab.height());
            }
            y += rowHeight + gap;
        }
        painter.end();
        EXPECT_TRUE(sheet.save(QStringLiteral("%1/sheet-%2.png").arg(folder, look)));
    }
    Appearance::instance().setMode(AppearanceMode::light);
}

} // namespace

TEST_F(HoverButtons, AnEaseTurnedBackAfterItEndedStartsFromWhereItStands)
{
    // Hover in and out, and a disclosure opened and shut: every step leaves from the end the
    // last ease reached, never from the new end.
    EasedProgress progress(DesignTokens::panelAnimation, nullptr);
    QList<qreal> steps;
    QObject::connect(&progress, &EasedProgress::progressChanged, [&](qreal value) { steps.append(value); });
    for (const bool on : { true, false, true }) {
        SCOPED_TRACE(on);
        steps.clear();
        progress.setOn(on);
        QAbstractAnimation* timeline = progress.timeline();
        for (int ms : { 55, 110, 165, 220 })
            timeline->setCurrentTime(ms);
        ASSERT_FALSE(steps.isEmpty());
        EXPECT_EQ(steps.last(), on ? 1.0 : 0.0);
        for (qsizetype i = 1; i < steps.size(); ++i) {
            if (on)
                EXPECT_GT(steps.at(i), steps.at(i - 1));
            else
                EXPECT_LT(steps.at(i), steps.at(i - 1));
        }
    }
}
