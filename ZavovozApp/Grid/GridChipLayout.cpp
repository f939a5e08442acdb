/*
 * Turns a cell's text or names, its rectangle and measured text widths into rectangles for chips,
 * badges and spinners. For a select cell, optionsByFoldedLabel builds the lookup, selectChipValues
 * matches the cell's text against it and selectChips places the result; linked records, files and
 * spinner labels take a single call each. Both chip rows set aside room, before placing a chip,
 * for the badge that would count the values after it, so the row can stop there and still show
 * that badge. No state is kept between calls.
 */
#include "Grid/GridChipLayout.h"

#include "Grid/GridCellText.h"
#include "Grid/GridMetrics.h"
#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

namespace {

constexpr double contentInsetX = 6;
constexpr double contentInsetY = 4;
constexpr double linkedRecordChipPadding = 16;
constexpr double linkedRecordMinimumRoom = 8;
constexpr double selectChipPadding = 16;
constexpr double selectMinimumRoom = 32;
constexpr double fileChipPadding = 18;
constexpr double fileMinimumRoom = 36;
constexpr double badgeMinimumWidth = 28;
constexpr double linkedRecordAddControlSize = GridMetrics::linkedRecordAddControlSize;
// Taken from the cell's right edge to the control's left edge, not from the inset content.
constexpr double linkedRecordAddControlRightInset = 23;
constexpr double spinnerPadding = 20;
constexpr double spinnerTextGap = 8;
// Compared with the width that remains after spinnerPadding, so a label needs a rectangle wider
// than 48.
constexpr double spinnerMinimumRoomForText = 28;

QRectF contentRect(const QRectF& cell)
{
    return cell.adjusted(contentInsetX, contentInsetY, -contentInsetX, -contentInsetY);
}

// The badge after a row of chips: at the row's end, kept inside the content.
GridBadgeLayout trailingBadge(
    const QString& text, double x, const QRectF& content, double height, const GridTextMeasures& measures)
{
    const double width = GridChipLayout::countBadgeWidth(measures.badge(text));
    // The right limit is applied last and wins over the left one: with content from 6 to 94 and a
    // badge 28 wide, an x of 80 becomes 66.
    const double left = std::min(content.right() - width, std::max(content.left(), x));
    return { QRectF(left, content.center().y() - height / 2, width, height), text };
}

} // namespace

QString GridChipLayout::unnamedRecordText() { return QStringLiteral("Unnamed record"); }

double GridChipLayout::linkedRecordBadgeWidth(double textWidth) { return std::max(textWidth + 16, badgeMinimumWidth); }

double GridChipLayout::countBadgeWidth(double textWidth) { return std::max(textWidth + 14, badgeMinimumWidth); }

GridLinkedRecordLayout GridChipLayout::linkedRecord(
    const QString& text, bool isSelectedCell, const QRectF& cell, const GridTextMeasures& measures)
{
    GridLinkedRecordLayout layout;
    const QRectF content = contentRect(cell);
    // Only one value is listed, and repeats are kept so that hiddenCount includes a second record
    // with the same name.
    const DelimitedPreview preview = GridCellText::delimitedPreview(text, 1, GridCellText::Duplicates::kept);
    if (preview.values.isEmpty()) {
        if (isSelectedCell)
            layout.addControl = QRectF(cell.right() - linkedRecordAddControlRightInset,
                cell.center().y() - linkedRecordAddControlSize / 2, linkedRecordAddControlSize,
                linkedRecordAddControlSize);
        return layout;
    }
    layout.chipText = preview.values.first();
    layout.isUnnamed = layout.chipText == unnamedRecordText();
    double badgeWidth = 0;
    double gap = 0;
    QString badgeText;
    // For "A, B, C" the chip holds A, hiddenCount is 2 and the badge reads "3", or "3+" when the
    // scan was cut short.
    if (preview.hiddenCount >= 1) {
        // The badge counts every linked record, the one in the chip too.
        badgeText = GridCellText::countBadgeText(u"", preview.hiddenCount + 1, preview.isTruncated);
        badgeWidth = linkedRecordBadgeWidth(measures.badge(badgeText));
        gap = chipGap;
    }
    // The badge takes its width first and the chip gets the rest: a cell 60 wide has 48 of
    // content, and a badge of 28 with its gap of 4 leaves the chip 16.
    const double available = std::max(content.width() - badgeWidth - gap, 0.0);
    // With 8 or less for the chip, neither chip nor badge is placed, yet chipText and isUnnamed
    // are already filled in. Callers must test chip, not chipText, to know whether there is
    // something to draw.
    if (available <= linkedRecordMinimumRoom)
        return layout;
    const double textWidth = layout.isUnnamed ? measures.italicChip(layout.chipText) : measures.chip(layout.chipText);
    const double top = content.center().y() - linkedRecordChipHeight / 2;
    layout.chip
        = QRectF(content.left(), top, std::min(available, textWidth + linkedRecordChipPadding), linkedRecordChipHeight);
    if (!badgeText.isEmpty())
        layout.badge = GridBadgeLayout {
            QRectF(cell.right() - badgeWidth - contentInsetX, top, badgeWidth, linkedRecordChipHeight), badgeText
        };
    return layout;
}

QHash<QString, SelectOption> GridChipLayout::optionsByFoldedLabel(const QList<SelectOption>& options)
{
    QHash<QString, SelectOption> byLabel;
    for (const SelectOption& option : options) {
        const QString key = TextServices::folded(option.label);
        // QHash::insert would replace an earlier entry, so this check is what lets the first of
        // several options with equal folded labels win.
        if (!byLabel.contains(key))
            byLabel.insert(key, option);
    }
    return byLabel;
}

SelectChipValues GridChipLayout::selectChipValues(
    const QString& text, SheetColumnType type, const QHash<QString, SelectOption>& optionsByFoldedLabel)
{
    const bool isMultiple = type == SheetColumnType::multiSelect;
    const DelimitedPreview preview = GridCellText::delimitedPreview(
        text, isMultiple ? multiSelectChipLimit : 1, GridCellText::Duplicates::dropped);
    SelectChipValues values;
    values.chips.reserve(preview.values.size());
    for (const QString& value : preview.values) {
        // The key must be folded just as optionsByFoldedLabel folds it, or no option is found. A
        // match shows the option's own label, not the spelling in the cell.
        const auto option = optionsByFoldedLabel.constFind(TextServices::folded(value));
        if (option != optionsByFoldedLabel.cend())
            values.chips.append({ option->label, option->id, option->colorID });
        else
            values.chips.append({ value, std::nullopt, std::nullopt });
    }
    // A single select shows one value and no badge, so further values in its text are left
    // unreported here.
    if (isMultiple) {
        values.hiddenCount = preview.hiddenCount;
        values.isTruncated = preview.isTruncated;
    }
    return values;
}

// Places chips from left to right, each at its wanted width or cut to the room left. With content
// from 6 to 94, two labels 30 wide and a "+1" badge 28 wide, the first chip has 56 available and
// takes 46; the second starts at 56 with nothing to reserve, wants 46 and is cut to 38. A third
// value would make the second chip reserve 32, leaving it 6, so the row would stop after one chip
// and show "+2".
GridChipRowLayout GridChipLayout::selectChips(
    const SelectChipValues& values, const QRectF& cell, const GridTextMeasures& measures)
{
    GridChipRowLayout layout;
    const qsizetype count = values.chips.size();
    if (count == 0)
        return layout;
    const QRectF content = contentRect(cell);
    double x = content.left();
    for (qsizetype index = 0; index < count; ++index) {
        const qint64 remaining = qint64(count - index - 1) + values.hiddenCount;
        double reserve = 0;
        // The last listed value needs no reserve unless values are hidden or the scan was cut
        // short; in the latter case with none hidden, the badge reads "+...".
        if (index + 1 < count || values.hiddenCount > 0 || values.isTruncated) {
            const QString badge = GridCellText::countBadgeText(u"+", remaining, values.isTruncated);
            reserve = countBadgeWidth(measures.badge(badge)) + chipGap;
        }
        const double available = content.right() - x - reserve;
        if (available < selectMinimumRoom)
            break;
        const double wanted = measures.chip(values.chips.at(index).label) + selectChipPadding;
        const double width = std::min(available, wanted);
        layout.chips.append(QRectF(x, content.center().y() - selectChipHeight / 2, width, selectChipHeight));
        x += width + chipGap;
        // A chip cut to its room ends the row: x now lies exactly one badge width before the
        // content's right edge, where the badge for the rest goes.
        if (wanted > available)
            break;
    }
    // Counts from the chips really placed, so it is right after either break and when the loop
    // runs to its end.
    const qint64 left = qint64(count - layout.chips.size()) + values.hiddenCount;
    if (left > 0 || values.isTruncated)
        layout.badge = trailingBadge(
            GridCellText::countBadgeText(u"+", left, values.isTruncated), x, content, selectChipHeight, measures);
    return layout;
}

// Follows the same steps as selectChips, but the list of names is complete, so the badge is an
// exact count without a truncation mark. A single file with less than 36 of room gets no chip,
// just "+1".
GridChipRowLayout GridChipLayout::fileChips(
    const QStringList& names, const QRectF& cell, const GridTextMeasures& measures)
{
    GridChipRowLayout layout;
    const qsizetype count = names.size();
    if (count == 0)
        return layout;
    const QRectF content = contentRect(cell);
    double x = content.left();
    for (qsizetype index = 0; index < count; ++index) {
        const qint64 remaining = qint64(count - index - 1);
        // Room for the badge that would count the files after this one.
        const double reserve = remaining > 0
            ? countBadgeWidth(measures.badge(GridCellText::countBadgeText(u"+", remaining, false))) + chipGap
            : 0;
        const double available = content.right() - x - reserve;
        if (available < fileMinimumRoom)
            break;
        const double wanted = measures.chip(names.at(index)) + fileChipPadding;
        const double width = std::min(available, wanted);
        layout.chips.append(QRectF(x, content.center().y() - fileChipHeight / 2, width, fileChipHeight));
        x += width + chipGap;
        if (wanted > available)
            break;
    }
    if (layout.chips.size() < count)
        layout.badge = trailingBadge(GridCellText::countBadgeText(u"+", qint64(count - layout.chips.size()), false), x,
            content, fileChipHeight, measures);
    return layout;
}

// Centres spinner and label as one block, limited to the rectangle's width less 20. For a
// rectangle from 0 to 100 and a label of 40, the block is 60 wide: the spinner spans 20 to 32 and
// the label's room 40 to 90.
GridSpinnerLabelLayout GridChipLayout::spinnerLabel(double textWidth, const QRectF& rect)
{
    double available = rect.width() - spinnerPadding;
    double content = textWidth + spinnerPadding;
    if (available >= 0) {
        content = std::min(content, available);
    } else {
        available = 0;
        content = 0;
    }
    GridSpinnerLabelLayout layout;
    layout.spinner
        = QRectF(rect.center().x() - content / 2, rect.center().y() - spinnerSize / 2, spinnerSize, spinnerSize);
    if (available > spinnerMinimumRoomForText) {
        const double left = layout.spinner.right() + spinnerTextGap;
        // The 18 is the gap of 8 before the label plus 10 kept free at the rectangle's right edge.
        layout.text = QRectF(
            left, rect.top() + 3, std::max(rect.right() - layout.spinner.right() - 18, 0.0), rect.height() - 6);
    }
    return layout;
}

} // namespace zavovoz
