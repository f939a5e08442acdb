// Where the special cells and the header put their parts, with texts measured at a fixed width
// per character: linked-record chips and their count badge, select and file chip rows that stop
// at the first chip that does not fit, the spinner beside a running button's label, the button
// itself, and the header's title and indicator boxes.
#include "Grid/GridChipLayout.h"
#include "Grid/GridHeaderLayout.h"
#include "Grid/GridHitRegions.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace zavovoz::testing {
namespace {

// 7 points a character in chips, 8 in italic chips, 6 in badges.
const GridTextMeasures measures { [](const QString& text) { return 7.0 * double(text.size()); },
    [](const QString& text) { return 8.0 * double(text.size()); },
    [](const QString& text) { return 6.0 * double(text.size()); } };

// The content is the cell less 6 points at each side and 4 at top and bottom: 172 - 12 = 160 and
// 36 - 8 = 28, so it ends at x 166. Parts are centred on the middle: one 18 tall starts at y 9,
// one 20 tall at y 8.
const QRectF cell(0, 0, 172, 36); // content (6, 4, 160, 28), middle y 18

// The numbers are padded to two digits, so each label up to Tag99 has five characters and each
// chip the same width: 5 * 7 + 16 = 51.
QString tags(int count)
{
    QStringList values;
    for (int index = 1; index <= count; ++index)
        values.append(QStringLiteral("Tag%1").arg(index, 2, 10, QLatin1Char('0')));
    return values.join(QStringLiteral(", "));
}

TEST(GridChipLayoutTest, ALinkedRecordCellShowsItsFirstRecordAndABadgeCountingAllOfThem)
{
    struct Case {
        const char* what;
        QString text;
        QRectF cell;
        std::optional<QRectF> chip;
        std::optional<GridBadgeLayout> badge;
        bool unnamed = false;
    };
    // A chip is its text plus 16: "A" gives 7 + 16 = 23. The badge is right-aligned in the
    // content, 166 - 28 = 138. Thirty characters would need 226 and are cut to the content's 160.
    // "Unnamed record" has 14 characters at the italic 8, so 112 + 16 = 128. In the 40-point cell
    // the content is 28 wide, which the badge alone would fill, so neither part is laid out.
    const QList<Case> cases {
        { "three records", QStringLiteral("A, B, C"), cell, QRectF(6, 9, 23, 18),
            GridBadgeLayout { QRectF(138, 9, 28, 18), QStringLiteral("3") } },
        { "one record", QStringLiteral("Ada Lovelace"), cell, QRectF(6, 9, 84 + 16, 18), std::nullopt },
        { "a name wider than the cell", QString(30, QLatin1Char('x')), cell, QRectF(6, 9, 160, 18), std::nullopt },
        { "an unnamed record, measured in italic", QStringLiteral("Unnamed record"), cell, QRectF(6, 9, 128, 18),
            std::nullopt, true },
        { "no room beside the badge", QStringLiteral("A, B"), QRectF(0, 0, 40, 36), std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        // The second argument says whether the cell is selected. It is false for these cases, and
        // a cell with records shows no add control.
        const GridLinkedRecordLayout layout = GridChipLayout::linkedRecord(c.text, false, c.cell, measures);
        EXPECT_EQ(layout.chip, c.chip) << c.what;
        EXPECT_EQ(layout.badge, c.badge) << c.what;
        EXPECT_EQ(layout.isUnnamed, c.unnamed) << c.what;
        EXPECT_FALSE(layout.addControl) << c.what;
    }
}

TEST(GridChipLayoutTest, AnEmptyLinkedRecordCellShowsTheAddControlOnlyWhileSelected)
{
    // The control ends at x 167, 5 points from the cell's right edge, so it is not aligned to the
    // content, which ends at 166.
    EXPECT_EQ(GridChipLayout::linkedRecord(QString(), true, cell, measures).addControl, QRectF(149, 9, 18, 18));
    EXPECT_FALSE(GridChipLayout::linkedRecord(QString(), false, cell, measures).addControl);
    // Separators and blanks alone name no record, so the cell counts as empty.
    EXPECT_FALSE(GridChipLayout::linkedRecord(QStringLiteral(" , "), false, cell, measures).chip);
}

TEST(GridChipLayoutTest, SelectValuesTakeTheLabelAndColourOfTheOptionTheyNameIgnoringCaseAndAccents)
{
    const SelectOption progress(QUuid::createUuid(), QStringLiteral("In progress"), SelectOptionColorID::blue);
    const SelectOption cafe(QUuid::createUuid(), QStringLiteral("Café"));
    const SelectOption shadowed(QUuid::createUuid(), QStringLiteral("in Progress"), SelectOptionColorID::coral);
    // "In progress" and "in Progress" fold to the same key. The first option in the list keeps it,
    // so the order matters: the expected chip below carries the blue option's id, not the coral
    // one's.
    const auto options = GridChipLayout::optionsByFoldedLabel({ progress, cafe, shadowed });

    const SelectChipValues multiple = GridChipLayout::selectChipValues(
        QStringLiteral("IN PROGRESS, cafe, Blocked, blocked"), SheetColumnType::multiSelect, options);
    // Four values give three chips. Matched values take the option's own spelling, "Blocked" names
    // no option and keeps its typed text without id or colour, and "blocked" is dropped as a
    // repeat of it once case is ignored.
    const QList<SelectChipValue> expected { { QStringLiteral("In progress"), progress.id, SelectOptionColorID::blue },
        { QStringLiteral("Café"), cafe.id, std::nullopt }, { QStringLiteral("Blocked"), std::nullopt, std::nullopt } };
    EXPECT_EQ(multiple.chips, expected);

    // A single select shows its first value only, and counts nothing beyond it.
    const SelectChipValues single = GridChipLayout::selectChipValues(
        QStringLiteral("Blocked, Cafe, Other"), SheetColumnType::singleSelect, options);
    ASSERT_EQ(single.chips.size(), 1);
    EXPECT_EQ(single.chips.first().label, QStringLiteral("Blocked"));
    EXPECT_EQ(single.hiddenCount, 0);
    EXPECT_FALSE(single.isTruncated);

    const SelectChipValues many = GridChipLayout::selectChipValues(tags(14), SheetColumnType::multiSelect, {});
    // At most 12 values become chips; the other 14 - 12 = 2 are only counted.
    EXPECT_EQ(many.chips.size(), 12);
    EXPECT_EQ(many.hiddenCount, 2);
}

TEST(GridChipLayoutTest, SelectChipsFillTheRowUntilOneNoLongerFitsAndABadgeCountsTheRest)
{
    // Fourteen values: two 51-point chips leave no room for a third beside the "+11" badge.
    const GridChipRowLayout many = GridChipLayout::selectChips(
        GridChipLayout::selectChipValues(tags(14), SheetColumnType::multiSelect, {}), cell, measures);
    // Chips stand 4 points apart: the second starts at 6 + 51 + 4 = 61. A third would run from 116
    // to 167, past the content's end at 166.
    EXPECT_EQ(many.chips, (QList<QRectF> { QRectF(6, 8, 51, 20), QRectF(61, 8, 51, 20) }));
    // The badge adds the 10 chips that were not placed to the 2 values already hidden, which gives
    // "+12". It takes the third chip's place at 116 and is 3 * 6 + 14 = 32 wide.
    EXPECT_EQ(many.badge, (GridBadgeLayout { QRectF(116, 8, 32, 20), QStringLiteral("+12") }));

    // A label wider than the room is cut and ends the row; the badge keeps inside the content.
    SelectChipValues wide;
    wide.chips = { { QString(30, QLatin1Char('x')), std::nullopt, std::nullopt },
        { QStringLiteral("B"), std::nullopt, std::nullopt } };
    const GridChipRowLayout cut = GridChipLayout::selectChips(wide, cell, measures);
    // The cut chip gets what the badge and the gap leave: 160 - 28 - 4 = 128. The badge then
    // starts at 6 + 128 + 4 = 138 and ends at 166.
    EXPECT_EQ(cut.chips, QList<QRectF> { QRectF(6, 8, 128, 20) });
    EXPECT_EQ(cut.badge, (GridBadgeLayout { QRectF(138, 8, 28, 20), QStringLiteral("+1") }));

    // One value that fits has no badge; a text cut short by the scan shows "+..." after it.
    SelectChipValues one;
    one.chips = { { QStringLiteral("Done"), std::nullopt, std::nullopt } };
    const GridChipRowLayout alone = GridChipLayout::selectChips(one, cell, measures);
    // "Done" needs 4 * 7 + 16 = 44.
    EXPECT_EQ(alone.chips, QList<QRectF> { QRectF(6, 8, 44, 20) });
    EXPECT_FALSE(alone.badge);
    one.isTruncated = true;
    ASSERT_TRUE(GridChipLayout::selectChips(one, cell, measures).badge);
    // After a cut-short scan the number of remaining values is not known, so the badge shows dots
    // instead of a count.
    EXPECT_EQ(GridChipLayout::selectChips(one, cell, measures).badge->text, QStringLiteral("+..."));

    // Too narrow for any chip: only the badge, at the content's left.
    const GridChipRowLayout narrow = GridChipLayout::selectChips(
        GridChipLayout::selectChipValues(tags(3), SheetColumnType::multiSelect, {}), QRectF(0, 0, 60, 36), measures);
    // The content is 48 wide, and the badge with its gap leaves 48 - 28 - 4 = 16. That is a chip's
    // padding alone, with nothing over for a label, so no cut chip is placed and the badge counts
    // all three values.
    EXPECT_TRUE(narrow.chips.isEmpty());
    EXPECT_EQ(narrow.badge, (GridBadgeLayout { QRectF(6, 8, 28, 20), QStringLiteral("+3") }));
}

TEST(GridChipLayoutTest, FileChipsShowNamesUntilTheRowIsFullThenCountTheFilesNotShown)
{
    const QStringList names { QStringLiteral("floor-plan.pdf"), QStringLiteral("stage-photo.jpg"),
        QStringLiteral("budget.xlsx") };
    const GridChipRowLayout row = GridChipLayout::fileChips(names, cell, measures);
    // File chips add 18 to the text rather than 16: 14 * 7 + 18 = 116. The next name would need
    // 123 from x 126 and does not fit.
    EXPECT_EQ(row.chips, QList<QRectF> { QRectF(6, 8, 116, 20) });
    // This badge follows the last chip and counts only the files left out, unlike the
    // linked-record badge, which stays at the right and counts all records.
    EXPECT_EQ(row.badge, (GridBadgeLayout { QRectF(126, 8, 28, 20), QStringLiteral("+2") }));

    const GridChipRowLayout wide = GridChipLayout::fileChips(names, QRectF(0, 0, 400, 36), measures);
    // The three chips and two gaps take 116 + 4 + 123 + 4 + 95 = 342 of the 388 points of content,
    // so nothing is left to count.
    EXPECT_EQ(wide.chips.size(), 3);
    EXPECT_FALSE(wide.badge);
    EXPECT_TRUE(GridChipLayout::fileChips({}, cell, measures).chips.isEmpty());
    EXPECT_FALSE(GridChipLayout::fileChips({}, cell, measures).badge);
}

TEST(GridChipLayoutTest, BadgesHaveAMinimumWidth)
{
    // A count badge is its text plus 14 and a linked-record badge its text plus 16, neither below
    // 28: 6 + 14 = 20 is raised to 28, while 20 + 14 = 34 stands.
    EXPECT_EQ(GridChipLayout::countBadgeWidth(6), 28);
    EXPECT_EQ(GridChipLayout::countBadgeWidth(20), 34);
    EXPECT_EQ(GridChipLayout::linkedRecordBadgeWidth(6), 28);
    EXPECT_EQ(GridChipLayout::linkedRecordBadgeWidth(20), 36);
}

TEST(GridChipLayoutTest, ANarrowButtonKeepsItsSpinnerCentredAndDropsTheLabel)
{
    // A 30-point cell has a 10-point button: the spinner alone, centred.
    const QRectF narrowButton = GridHitRegions::buttonRect(40, QRectF(0, 0, 30, 36));
    // The button keeps 10 points free at each side, 30 - 20 = 10, although its label would need
    // 40.
    EXPECT_EQ(narrowButton, QRectF(10, 6, 10, 24));
    const GridSpinnerLabelLayout narrow = GridChipLayout::spinnerLabel(40, narrowButton);
    EXPECT_EQ(narrow.spinner, QRectF(15, 12, 12, 12));
    EXPECT_FALSE(narrow.text);

    // A short label still gets a button 56 wide, centred at (172 - 56) / 2 = 58.
    EXPECT_EQ(GridHitRegions::buttonRect(10, cell), QRectF(58, 6, 56, 24));
    const GridSpinnerLabelLayout wide = GridChipLayout::spinnerLabel(50, QRectF(0, 0, 120, 24));
    // Spinner, gap and label are centred as one group: 12 + 8 + 50 = 70, so the spinner starts at
    // (120 - 70) / 2 = 25 and the text at 25 + 12 + 8 = 45.
    EXPECT_EQ(wide.spinner, QRectF(25, 6, 12, 12));
    // The text box is wider than the 50-point label: it runs on to 10 points before the button's
    // right edge, 120 - 45 - 10 = 65.
    EXPECT_EQ(wide.text, QRectF(45, 3, 65, 18));
}

TEST(GridHeaderLayoutTest, IndicatorsShowTheFilterThenTheSortDirection)
{
    const QSet<qint64> filtered { 2, 3 };
    const QHash<qint64, ViewSortDirection> sorts { { 2, ViewSortDirection::descending },
        { 4, ViewSortDirection::ascending } };
    using I = HeaderActionIndicator;
    // The order is fixed, filter before sort, and each indicator appears only if its own rule
    // exists for the column.
    EXPECT_EQ(GridHeaderLayout::headerIndicators(2, filtered, sorts), (QList<I> { I::filter, I::sortDescending }));
    EXPECT_EQ(GridHeaderLayout::headerIndicators(3, filtered, sorts), QList<I> { I::filter });
    EXPECT_EQ(GridHeaderLayout::headerIndicators(4, filtered, sorts), QList<I> { I::sortAscending });
    EXPECT_TRUE(GridHeaderLayout::headerIndicators(5, filtered, sorts).isEmpty());

    // From a view: a later sort of the same column wins; a rule without a value filters nothing.
    SheetView view = SheetView::makeDefault();
    // Both rules sort column 2. Only one direction is shown, that of the last rule in the list.
    view.sorts = { ViewSortRule { QUuid::createUuid(), 2, ViewSortDirection::ascending },
        ViewSortRule { QUuid::createUuid(), 2, ViewSortDirection::descending } };
    view.filters = { ViewFilterRule(QUuid::createUuid(), 2, ViewFilterOperation::contains, QStringLiteral("ab")),
        ViewFilterRule(QUuid::createUuid(), 3, ViewFilterOperation::contains, QStringLiteral("  ")) };
    EXPECT_EQ(GridHeaderLayout::headerIndicators(2, view), (QList<I> { I::filter, I::sortDescending }));
    // The value of column 3's rule is two spaces, which counts as no value.
    EXPECT_TRUE(GridHeaderLayout::headerIndicators(3, view).isEmpty());
}

TEST(GridHeaderLayoutTest, TheTitleKeepsClearOfTheTypeSymbolAndTheIndicators)
{
    const QRectF header(100, 0, 172, 38);
    EXPECT_EQ(GridHeaderLayout::typeSymbolRect(header), QRectF(126, 12, 14, 14));
    // The title starts 49 points into the header, after the type symbol, and stops 4 before the
    // right edge: 172 - 49 - 4 = 119.
    EXPECT_EQ(GridHeaderLayout::titleRect(0, header), QRectF(149, 0, 119, 38));
    // Two indicators reserve 36 points, 119 - 36 = 83, where a single one reserves 20.
    EXPECT_EQ(GridHeaderLayout::titleRect(2, header), QRectF(149, 0, 83, 38));
    // 60 - 49 - 20 - 4 is below zero.
    EXPECT_EQ(GridHeaderLayout::titleRect(1, QRectF(0, 0, 60, 38)).width(), 0);
    // Right-aligned 6 points from the edge, 3 apart.
    EXPECT_EQ(GridHeaderLayout::indicatorRect(0, 2, header), QRectF(237, 12.5, 13, 13));
    // The last box ends at 272 - 6 = 266 and so starts at 253; the one before it starts at 253 - 3
    // - 13 = 237. Vertically, (38 - 13) / 2 = 12.5.
    EXPECT_EQ(GridHeaderLayout::indicatorRect(1, 2, header), QRectF(253, 12.5, 13, 13));
    // The position depends on the count: a lone indicator takes the rightmost place.
    EXPECT_EQ(GridHeaderLayout::indicatorRect(0, 1, header), QRectF(253, 12.5, 13, 13));
}

} // namespace
} // namespace zavovoz::testing
