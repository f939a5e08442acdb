// The renderers of special cells drawn into an image and probed at a few pixels: the run-state
// overlays, linked-record, select and file chips with their badges, the button at rest and
// hovered, and the spinner whose open gap turns with its phase.
#include "DesignSystem/DesignTokens.h"
#include "Grid/GridButtonCellRenderer.h"
#include "Grid/GridCellPaintContext.h"
#include "Grid/GridChipLayout.h"
#include "Grid/GridFileCellRenderer.h"
#include "Grid/GridHitRegions.h"
#include "Grid/GridLinkedRecordCellRenderer.h"
#include "Grid/GridRunStateOverlay.h"
#include "Grid/GridSelectCellRenderer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QtMath>

#include <functional>

namespace zavovoz::testing {
namespace {

// Gives the opaque colour that results from painting `top` on `bottom`. The alpha of `bottom` is
// not read, so it is taken as opaque. A red of 1.0 at alpha 0.25 over a red of 0.2 gives 0.25 +
// 0.15 = 0.40.
QColor rendererOver(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
        float(top.greenF() * a + bottom.greenF() * (1 - a)), float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// Compares channel by channel and leaves alpha out. The default tolerance of 2 takes up the
// rounding between the float blend of rendererOver and the painter's 8-bit blend. Checks that
// expect a colour to differ pass their own tolerance, and one channel beyond it is enough to
// differ.
bool rendererNear(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// Runs each test below once per colour scheme, so expected colours are taken from `palette` or
// resolved for its scheme instead of being written as numbers.
class GridCellRenderersTest : public ::testing::TestWithParam<ColorScheme> {
protected:
    GridCellRenderersTest()
        : palette(GridPalette::forScheme(GetParam()))
    {
        // The cache needs the palette's fonts before draw() or measures() uses it. Both go through
        // this one cache, so a layout computed in a test has the widths of the drawn one.
        texts.setFonts(palette.cellFont, palette.headerFont, palette.rowNumberFont);
        texts.setChipFonts(palette.chipFont, palette.chipItalicFont, palette.badgeFont);
    }

    // A fresh image of the background with one cell drawn at `cell`.
    QImage draw(const std::function<void(const GridCellPaintContext&)>& paint, QSize size = QSize(200, 36))
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // The fill comes first because the pixels of a new QImage are uninitialised, and the tests
        // compare untouched pixels with this colour.
        image.fill(palette.background);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const GridCellPaintContext context(painter, palette, texts);
        paint(context);
        return image;
    }
    QColor background() const { return palette.background; }
    // The widths the renderers measure with.
    GridTextMeasures measures()
    {
        const auto in = [this](GridTextCache::Role role) {
            // The returned functions hold `this` and a copy of the role, so they must not outlive
            // the fixture.
            return [this, role](const QString& text) { return texts.line(role, text, 0).size().width(); };
        };
        return { in(GridTextCache::Role::chip), in(GridTextCache::Role::chipItalic), in(GridTextCache::Role::badge) };
    }

    // As large as the default image of draw(), so image pixels and cell coordinates coincide; y =
    // 18 in the probes is the middle of the height.
    const QRectF cell { 0, 0, 200, 36 };
    GridPalette palette;
    GridTextCache texts;
};

TEST_P(GridCellRenderersTest, RunStatesCoverTheCellAndIdleOrFinishedOnesLeaveItAlone)
{
    struct Case {
        const char* what;
        std::function<bool(const GridCellPaintContext&)> draw;
        std::optional<QColor> fill; // none: nothing drawn
    };
    const QRectF shape = cell;
    // Each state is paired with the fill it should leave. A failed AI run covers the cell with the
    // alert fill, while a failed URL check, even with its 404, draws nothing; among the URL checks
    // it is the stale one that gets the alert fill.
    const QList<Case> cases {
        { "queued AI",
            [&](auto& c) {
                return GridRunStateOverlay::drawAICellState(c, { CellRunPhase::queued, {} }, shape);
            },
            palette.queuedFill },
        { "running AI",
            [&](auto& c) {
                return GridRunStateOverlay::drawAICellState(c, { CellRunPhase::running, {} }, shape);
            },
            palette.runningFill },
        { "failed AI",
            [&](auto& c) {
                return GridRunStateOverlay::drawAICellState(c, { CellRunPhase::failed, {} }, shape);
            },
            palette.alertFill },
        { "done AI",
            [&](auto& c) {
                return GridRunStateOverlay::drawAICellState(c, { CellRunPhase::done, {} }, shape);
            },
            std::nullopt },
        { "stale URL check",
            [&](auto& c) {
                return GridRunStateOverlay::drawCheckURLCellState(c, { CellRunPhase::stale, {} }, shape);
            },
            palette.alertFill },
        { "failed URL check",
            [&](auto& c) {
                return GridRunStateOverlay::drawCheckURLCellState(
                    c, { CellRunPhase::failed, QStringLiteral("404") }, shape);
            },
            std::nullopt },
    };
    for (const Case& c : cases) {
        bool drew = false;
        const QImage image = draw([&](const GridCellPaintContext& context) { drew = c.draw(context); });
        EXPECT_EQ(drew, c.fill.has_value()) << c.what;
        // Inside the 1-point inset, away from the text.
        const QColor probe = image.pixelColor(3, 3);
        EXPECT_TRUE(rendererNear(probe, c.fill ? rendererOver(*c.fill, background()) : background())) << c.what;
        // The corner lies in the inset, so it keeps the exact background even when a fill is
        // drawn.
        EXPECT_EQ(image.pixelColor(0, 0), background()) << c.what;
    }
    EXPECT_EQ(GridRunStateOverlay::aiCellLook({ CellRunPhase::queued, {} }, palette)->text,
        QStringLiteral("Queued Local AI..."));
    EXPECT_EQ(GridRunStateOverlay::checkURLCellLook({ CellRunPhase::running, {} }, palette)->text,
        QStringLiteral("Checking URL..."));
    EXPECT_EQ(GridRunStateOverlay::aiCellLook({ CellRunPhase::stale, {} }, palette)->textColor, palette.alert);
}

TEST_P(GridCellRenderersTest, ALinkedRecordChipAndItsBadgeAreAccentTinted)
{
    // Laid out with the same text, flag and cell as the drawing, so the probes follow the measured
    // chip instead of fixed positions, which would shift with the fonts.
    const GridLinkedRecordLayout layout
        = GridChipLayout::linkedRecord(QStringLiteral("Ada, Grace, Alan"), false, cell, measures());
    ASSERT_TRUE(layout.chip && layout.badge);
    const QImage image = draw([&](const GridCellPaintContext& context) {
        GridLinkedRecordCellRenderer::drawLinkedRecordCell(context, QStringLiteral("Ada, Grace, Alan"), false, cell);
    });
    const QColor tint = rendererOver(palette.accentSoft, background());
    EXPECT_TRUE(
        rendererNear(image.pixelColor(QPointF(layout.chip->left() + 3, layout.chip->center().y()).toPoint()), tint));
    EXPECT_TRUE(rendererNear(
        image.pixelColor(QPointF(layout.badge->rect.left() + 3, layout.badge->rect.center().y()).toPoint()), tint));
    // Between the chip and the badge the cell stays clear.
    EXPECT_EQ(image.pixelColor(QPointF(layout.badge->rect.left() - 2, 18).toPoint()), background());

    // Empty and selected: the round add control, with a background-filled middle ring.
    const QImage empty = draw([&](const GridCellPaintContext& context) {
        GridLinkedRecordCellRenderer::drawLinkedRecordCell(context, QString(), true, cell);
    });
    const QRectF control = GridHitRegions::linkedRecordAddControlRect(cell);
    EXPECT_FALSE(rendererNear(empty.pixelColor(control.center().toPoint()), background(), 6)); // the plus
    const QPoint centre = control.center().toPoint();
    // Three pixels right and down lies between the arms of the plus, where the exact background
    // must show.
    EXPECT_EQ(empty.pixelColor(centre + QPoint(3, 3)), background());
    EXPECT_FALSE(rendererNear(empty.pixelColor(int(control.left()), centre.y()), background(), 1)); // the outline
}

TEST_P(GridCellRenderersTest, SelectChipsAreFilledWithTheirOptionColourAndTheRestIsCounted)
{
    const QUuid doneID = QUuid::createUuid();
    SelectChipValues values;
    // The first option carries an id and a colour; the second has neither, so its colour has to
    // come from its name alone.
    values.chips = { { QStringLiteral("Done"), doneID, SelectOptionColorID::green },
        { QStringLiteral("Blocked"), std::nullopt, std::nullopt } };
    values.hiddenCount = 20;
    const QImage image = draw(
        [&](const GridCellPaintContext& context) { GridSelectCellRenderer::drawSelectCell(context, values, cell); });
    const QColor green
        = DesignTokens::selectOptionChipColor(SelectOptionColorID::green, doneID, u"Done").resolve(palette.scheme);
    const QColor automatic
        = DesignTokens::selectOptionChipColor(std::nullopt, std::nullopt, u"Blocked").resolve(palette.scheme);
    EXPECT_TRUE(rendererNear(image.pixelColor(10, 18), rendererOver(green, background())));
    // The second chip starts after the first and its gap; probe just inside its left end.
    const GridChipRowLayout layout = GridChipLayout::selectChips(values, cell, measures());
    ASSERT_EQ(layout.chips.size(), 2);
    ASSERT_TRUE(layout.badge);
    EXPECT_EQ(layout.badge->text, QStringLiteral("+20"));
    EXPECT_TRUE(rendererNear(
        image.pixelColor(QPointF(layout.chips.at(1).left() + 4, 18).toPoint()), rendererOver(automatic, background())));
    EXPECT_TRUE(rendererNear(image.pixelColor(QPointF(layout.badge->rect.left() + 4, 18).toPoint()),
        rendererOver(palette.subtleFill, background())));
}

TEST_P(GridCellRenderersTest, FileChipsAreSubtleFilledAndCutToTheCell)
{
    const QImage image = draw([&](const GridCellPaintContext& context) {
        GridFileCellRenderer::drawFileCell(
            context, { QStringLiteral("floor-plan-with-every-room-and-exit.pdf"), QStringLiteral("stage.jpg") }, cell);
    });
    EXPECT_TRUE(rendererNear(image.pixelColor(9, 18), palette.subtleFill));
    // The first name is too long for the row: its chip is cut before the "+1" badge, which
    // ends with the content, 6 points before the cell's edge.
    EXPECT_TRUE(rendererNear(image.pixelColor(190, 18), palette.subtleFill));
    // The content ends at 200 - 6 = 194: the probe at 190 is still in the badge, and this one, at
    // 196, is past it.
    EXPECT_EQ(image.pixelColor(196, 18), background());
}

TEST_P(GridCellRenderersTest, AButtonIsLighterWhileHovered)
{
    for (const bool hovered : { false, true }) {
        const QImage image = draw([&](const GridCellPaintContext& context) {
            GridButtonCellRenderer::drawButtonCell(context, QStringLiteral("Go"), hovered, std::nullopt, cell, 0);
        });
        // 56 wide (the minimum), centred: its left end at 72.
        EXPECT_TRUE(rendererNear(image.pixelColor(75, 18), hovered ? palette.hoverFill : palette.subtleFill))
            << hovered;
        // Column 72 is the button's outermost one, (200 - 56) / 2, and must not show the plain
        // fill, while three pixels further in the fill must match. At 68, four pixels outside, the
        // cell is untouched.
        EXPECT_FALSE(rendererNear(image.pixelColor(72, 18), hovered ? palette.hoverFill : palette.subtleFill, 1))
            << hovered;
        EXPECT_EQ(image.pixelColor(68, 18), background());
    }
}

TEST_P(GridCellRenderersTest, TheSpinnersGapTurnsClockwiseWithItsPhase)
{
    const QRectF square(0, 0, 60, 60);
    // The probes lie on a circle 1.5 inside the edge of the square, where the ring is drawn.
    const double radius = 30 - 1.5;
    // Angles run clockwise from three o'clock, since y grows downwards. At 322 degrees the point
    // is (30 + 22.46, 30 - 17.55), rounded to pixel (52, 12). The tolerance of 40 keeps faint
    // antialiased pixels from counting as ink.
    const auto inkAt = [&](const QImage& image, double degrees) {
        const double angle = qDegreesToRadians(degrees);
        const QPoint point = QPointF(30 + radius * std::cos(angle), 30 + radius * std::sin(angle)).toPoint();
        return !rendererNear(image.pixelColor(point), background(), 40);
    };
    // Each step of the timer turns the spinner by 22 degrees; eight steps take it to 176.
    const QImage start = draw(
        [&](const GridCellPaintContext& context) { GridButtonCellRenderer::drawLoadingSpinner(context, square, 0); },
        QSize(60, 60));
    const QImage later = draw(
        [&](const GridCellPaintContext& context) {
            // The phase is in degrees and moves both ends of the gap: 285 + 176 = 461 and 360 +
            // 176 = 536, which less a full turn are 101 and 176. The angle 322, in the gap at
            // phase 0, is then on the arc.
            GridButtonCellRenderer::drawLoadingSpinner(context, square, 8 * 22);
        },
        QSize(60, 60));
    EXPECT_TRUE(inkAt(start, 90));
    EXPECT_FALSE(inkAt(start, 322)); // in the gap from 285 to 360
    EXPECT_TRUE(inkAt(later, 322));
    EXPECT_FALSE(inkAt(later, 140)); // the gap is now 101 to 176
}

// The name function must give a distinct name for each value, as GoogleTest does not accept
// duplicates. Whatever is not light is named dark, so a third scheme would need a branch of its
// own.
INSTANTIATE_TEST_SUITE_P(Appearances, GridCellRenderersTest, ::testing::Values(ColorScheme::light, ColorScheme::dark),
    [](const ::testing::TestParamInfo<ColorScheme>& info) {
        return info.param == ColorScheme::light ? std::string("light") : std::string("dark");
    });

} // namespace
} // namespace zavovoz::testing
