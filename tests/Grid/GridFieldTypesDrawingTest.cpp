// A table with a field of every type, drawn by the grid and probed at a few pixels per kind:
// select chips in their option colours, linked-record chips, checkboxes, buttons, file chips,
// formula results and errors, run-state overlays fieldOver any kind, and the header indicators of a
// sorted and filtered column. With ZAVOVOZ_SCREENSHOT_DIR set, grabs of the table in light and
// dark, at the default and the smallest window size, are saved there to be looked at.
#include "GridFieldTypesProject.h"
#include "GridFixture.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/FontToken.h"
#include "Grid/GridChipLayout.h"
#include "Grid/GridHeaderLayout.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreRecords.h"
#include "Store/Views/StoreViews.h"

#include <QDir>
#include <QImage>
#include <QScrollBar>

namespace zavovoz::testing {
namespace {

using Task = GridFieldTypesProject::Field;

QColor fieldOver(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
        float(top.greenF() * a + bottom.greenF() * (1 - a)), float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

bool fieldNear(const QColor& actual, const QColor& expected, int tolerance = 3)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

class GridFieldTypesDrawingTest : public GridFixture {
protected:
    void TearDown() override
    {
        Appearance::instance().setMode(AppearanceMode::light);
        GridFixture::TearDown();
    }

    void showFieldTypes(const QSize& size = QSize(1180, 760))
    {
        openProject(repository->createProject(GridFieldTypesProject::workbook()));
        selectTable(QStringLiteral("Tasks"));
        showGrid(size);
        // Select a cell out of the way, so that no probe lands on the selection.
        store->selection().selectCell(ViewCell(7, Task::name), ViewCell(7, Task::name));
        settle();
    }
    // The grid scrolled so that the column shows, then grabbed.
    QImage grabShowing(qint64 displayColumn)
    {
        const GridRenderSnapshot& snapshot = grid().renderSnapshot();
        grid().horizontalScrollBar()->setValue(
            std::max(0, int(snapshot.columnStarts.at(displayColumn - 1) - grid().layout().rowNumberWidth)));
        settle();
        return grid().viewport()->grab().toImage();
    }
    // A display cell (the Tasks fields show in order) in viewport coordinates.
    QRectF cellRect(qint64 record, qint64 field)
    {
        const GridRenderSnapshot& snapshot = grid().renderSnapshot();
        const GridLayout& layout = grid().layout();
        return QRectF(snapshot.columnStarts.at(field - 1),
            layout.columnHeaderHeight + double(record) * layout.rowHeight, snapshot.columnWidths.at(field - 1),
            layout.rowHeight)
            .translated(-grid().visibleRect().topLeft());
    }
    QRectF headerRect(qint64 field)
    {
        const QRectF cell = cellRect(0, field);
        return QRectF(cell.left(), 0, cell.width(), grid().layout().columnHeaderHeight);
    }
    static QColor at(const QImage& image, const QPointF& point) { return image.pixelColor(point.toPoint()); }
    static bool hasInk(const QImage& image, const QRectF& area, const QColor& ink, int tolerance = 40)
    {
        const QRect pixels = area.toAlignedRect();
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                if (fieldNear(image.pixelColor(x, y), ink, tolerance))
                    return true;
            }
        }
        return false;
    }
    QColor background() const { return DesignTokens::appBackground.resolved(); }
    QColor optionColor(qint64 field, const QString& label) const
    {
        for (const SelectOption& option : store->records().selectOptions(field)) {
            if (option.label == label)
                return DesignTokens::selectOptionChipColor(option.colorID, option.id, option.label).resolved();
        }
        return DesignTokens::selectOptionChipColor(std::nullopt, std::nullopt, label).resolved();
    }
};

TEST_F(GridFieldTypesDrawingTest, EachKindOfCellIsDrawnByItsOwnRenderer)
{
    showFieldTypes();
    const QColor light = background();

    // Select chips: the option's colour, matched whatever the letter case.
    QImage image = grabShowing(Task::stage);
    const auto chipStart = [&](qint64 record, qint64 field) {
        const QRectF cell = cellRect(record, field);
        return QPointF(cell.left() + 6 + 5, cell.center().y());
    };
    EXPECT_TRUE(fieldNear(
        at(image, chipStart(0, Task::stage)), fieldOver(optionColor(Task::stage, QStringLiteral("To do")), light)));
    EXPECT_TRUE(fieldNear(at(image, chipStart(1, Task::stage)),
        fieldOver(optionColor(Task::stage, QStringLiteral("In progress")), light)));
    // "Blocked" names no option: an automatic tint.
    EXPECT_TRUE(fieldNear(
        at(image, chipStart(3, Task::stage)), fieldOver(optionColor(Task::stage, QStringLiteral("Blocked")), light)));
    // An empty select cell draws nothing.
    EXPECT_FALSE(hasInk(image, cellRect(4, Task::stage).adjusted(2, 2, -2, -2), DesignTokens::textPrimary.resolved()));
    // Eight tags do not fit: the row ends with a count badge in the subtle fill.
    const QRectF tags = cellRect(2, Task::tags);
    EXPECT_TRUE(hasInk(
        image, QRectF(tags.right() - 60, tags.center().y(), 54, 1), DesignTokens::secondaryBackground.resolved(), 2));
    // The checkbox: checked "true", nothing for "no".
    image = grabShowing(Task::done);
    const QRectF checked = cellRect(0, Task::done);
    EXPECT_TRUE(fieldNear(at(image, checked.center() + QPointF(-5, -5)),
        fieldOver(DesignTokens::brandYellow.withOpacity(0.86).resolved(), light)));
    EXPECT_EQ(at(image, cellRect(1, Task::done).center() + QPointF(-5, -5)), light);

    // Linked records: an accent chip, and a badge for the three of record 3.
    image = grabShowing(Task::owner);
    const QColor accentTint = fieldOver(DesignTokens::blueSoft.resolved(), light);
    EXPECT_TRUE(
        fieldNear(at(image, QPointF(cellRect(0, Task::owner).left() + 6 + 3, cellRect(0, Task::owner).center().y())),
            accentTint));
    const QRectF three = cellRect(2, Task::owner);
    EXPECT_TRUE(fieldNear(at(image, QPointF(three.right() - 6 - 3, three.center().y())), accentTint));
    EXPECT_EQ(at(image, QPointF(three.right() - 6 - 3, cellRect(0, Task::owner).center().y())), light);
    // The button, at rest, in the subtle fill above its label.
    const QRectF button = cellRect(0, Task::notify);
    EXPECT_TRUE(fieldNear(at(image, QPointF(button.center().x(), button.center().y() - 10)),
        DesignTokens::secondaryBackground.resolved()));
    // Files: a chip for the first attachment, and nothing in a cell without any.
    image = grabShowing(Task::files);
    const QRectF files = cellRect(0, Task::files);
    EXPECT_TRUE(fieldNear(
        at(image, QPointF(files.left() + 6 + 3, files.center().y())), DesignTokens::secondaryBackground.resolved()));
    EXPECT_EQ(at(image, QPointF(cellRect(1, Task::files).left() + 6 + 3, files.center().y() + 36)), light);

    // A formula's result and its error are text.
    image = grabShowing(Task::total);
    EXPECT_TRUE(hasInk(image, cellRect(3, Task::total).adjusted(12, 7, -8, -7), DesignTokens::textPrimary.resolved()));
}

TEST_F(GridFieldTypesDrawingTest, ARunStateCoversTheCellWhateverItsKind)
{
    showFieldTypes();
    store->selection().setAICellRunStates({ { ViewCell(2, Task::done), { CellRunPhase::queued, {} } },
        { ViewCell(3, Task::done), { CellRunPhase::done, {} } } });
    store->selection().setCheckURLCellRunStates({ { ViewCell(2, Task::site), { CellRunPhase::cancelled, {} } },
        { ViewCell(3, Task::site), { CellRunPhase::failed, QStringLiteral("Not found") } } });
    const QImage image = grabShowing(Task::site);
    const QColor light = background();

    // The queued checkbox cell shows the overlay in place of its checked box.
    const QRectF queued = cellRect(0, Task::done);
    EXPECT_TRUE(fieldNear(at(image, queued.topLeft() + QPointF(3, 3)),
        fieldOver(DesignTokens::blue.withOpacity(0.07).resolved(), light)));
    EXPECT_FALSE(hasInk(image, queued.adjusted(60, 10, -60, -10), DesignTokens::brandYellowPressed.resolved(), 10));
    // A finished run leaves the cell as it is: record 1 holds "no", so nothing shows.
    EXPECT_EQ(at(image, cellRect(1, Task::done).topLeft() + QPointF(3, 3)), light);
    // A cancelled URL check is an alert; a failed one shows the cell's own text.
    EXPECT_TRUE(fieldNear(at(image, cellRect(0, Task::site).topLeft() + QPointF(3, 3)),
        fieldOver(DesignTokens::coral.withOpacity(0.07).resolved(), light)));
    EXPECT_EQ(at(image, cellRect(1, Task::site).topLeft() + QPointF(3, 3)), light);
    EXPECT_TRUE(hasInk(image, cellRect(1, Task::site).adjusted(12, 7, -8, -7), DesignTokens::textPrimary.resolved()));
}

TEST_F(GridFieldTypesDrawingTest, ASortedAndFilteredColumnShowsBothIndicatorsOnTheWarmFill)
{
    showFieldTypes();
    store->views().sortByColumn(Task::amount, ViewSortDirection::descending);
    store->views().addFilter(Task::amount);
    ViewFilterRule rule = store->workbook().activeSheet().activeView().filters.first();
    rule.operation = ViewFilterOperation::contains;
    rule.value = QStringLiteral("5");
    store->views().updateFilter(rule);
    store->selection().selectCell(ViewCell(2, Task::amount), ViewCell(2, Task::amount));
    const QImage image = grabShowing(1);
    const QRectF header = headerRect(Task::amount);
    const QColor alert = DesignTokens::coral.resolved();

    // Warm even though the column is selected.
    EXPECT_EQ(at(image, header.topLeft() + QPointF(4, 4)), DesignTokens::warmFill.resolved());
    EXPECT_TRUE(hasInk(image, GridHeaderLayout::indicatorRect(0, 2, header), alert));
    EXPECT_TRUE(hasInk(image, GridHeaderLayout::indicatorRect(1, 2, header), alert));
    // The neighbour has neither.
    EXPECT_FALSE(hasInk(image, GridHeaderLayout::indicatorRect(0, 2, headerRect(Task::due)), alert));
    // The field-name editor covers the title as drawn: short of the indicators.
    const std::optional<QRectF> editor = grid().editors().headerEditorFrame(Task::amount, grid().renderSnapshot());
    ASSERT_TRUE(editor);
    EXPECT_DOUBLE_EQ(editor->width(), GridHeaderLayout::titleRect(2, header).width() + 10);
    EXPECT_DOUBLE_EQ(grid().editors().headerEditorFrame(Task::due, grid().renderSnapshot())->width(),
        GridHeaderLayout::titleRect(0, header).width() + 10);
    // The linked-record column's type symbol is accent, the others muted.
    const QImage linked = grabShowing(Task::owner);
    EXPECT_TRUE(
        hasInk(linked, GridHeaderLayout::typeSymbolRect(headerRect(Task::owner)), DesignTokens::blue.resolved(), 30));
    EXPECT_FALSE(
        hasInk(linked, GridHeaderLayout::typeSymbolRect(headerRect(Task::files)), DesignTokens::blue.resolved(), 30));
}

TEST_F(GridFieldTypesDrawingTest, AFieldNameWiderThanItsTitleShowsTheWordsThatFitWithoutAnEllipsis)
{
    showFieldTypes();
    const QFontMetricsF metrics(FontToken { 12, QFont::DemiBold }.font());
    const QString title = QStringLiteral("Alpha Beta Gamma");
    store->views().renameColumn(Task::name, title);
    // Room for "Alpha Beta Ga": the rest of the title does not fit.
    store->views().resizeColumn(Task::name,
        GridHeaderLayout::titleLeft + metrics.horizontalAdvance(QStringLiteral("Alpha Beta Ga"))
            + GridHeaderLayout::titleGap);
    settle();
    const QImage image = grabShowing(Task::name);
    const QRectF titleArea = GridHeaderLayout::titleRect(0, headerRect(Task::name));
    const QColor ink = DesignTokens::textPrimary.resolved();
    const double firstWords = metrics.horizontalAdvance(QStringLiteral("Alpha Beta"));
    EXPECT_TRUE(hasInk(image, QRectF(titleArea.left(), titleArea.top(), firstWords, titleArea.height()), ink, 60));
    // Past "Alpha Beta" and its space nothing is drawn: no cut word, no "...".
    const double past = metrics.horizontalAdvance(QStringLiteral("Alpha Beta ")) + 1;
    EXPECT_FALSE(hasInk(image,
        QRectF(titleArea.left() + past, titleArea.top(), titleArea.width() - past - 1, titleArea.height()), ink, 60));
}

TEST_F(GridFieldTypesDrawingTest, EveryFieldTypeIsGrabbedInBothAppearancesAndSizes)
{
    openProject(repository->createProject(GridFieldTypesProject::workbook()));
    selectTable(QStringLiteral("Tasks"));
    // The header of a sorted and filtered column, among the others.
    store->views().sortByColumn(Task::amount, ViewSortDirection::descending);
    store->views().addFilter(Task::amount);
    ViewFilterRule rule = store->workbook().activeSheet().activeView().filters.first();
    rule.operation = ViewFilterOperation::contains;
    rule.value = QStringLiteral("5");
    store->views().updateFilter(rule);
    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            showGrid(size);
            store->selection().setAICellRunStates({ { ViewCell(6, Task::name), { CellRunPhase::queued, {} } } });
            store->selection().setCheckURLCellRunStates({ { ViewCell(5, Task::site), { CellRunPhase::running, {} } } });
            store->selection().selectCell(ViewCell(5, Task::owner), ViewCell(5, Task::owner));
            QScrollBar& scroll = *grid().horizontalScrollBar();
            for (const int part : { 0, 1, 2 }) {
                scroll.setValue(scroll.maximum() * part / 2);
                settle();
                const QImage image = window()->grab().toImage();
                EXPECT_EQ(image.size(), size);
                if (!shots.isEmpty())
                    image.save(QDir(shots).filePath(QStringLiteral("grid-types-%1x%2-%3-%4.png")
                                                        .arg(size.width())
                                                        .arg(size.height())
                                                        .arg(Appearance::rawValue(mode))
                                                        .arg(part)));
            }
        }
    }
}

} // namespace
} // namespace zavovoz::testing
