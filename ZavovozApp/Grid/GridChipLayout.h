#pragma once
// Where the content of the special cells goes: the chip and count badge of a linked-record
// cell, the option chips of a select cell, the file chips of a file cell, and the spinner and
// label of a running button. Texts are measured through GridTextMeasures, so the maths can be
// checked without fonts. Chip rows stop at the first chip that no longer fits. Pure functions
// of their arguments; any thread.

#include "Model/SelectOption.h"
#include "Model/SelectOptionColorID.h"
#include "Model/SheetColumnType.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

namespace zavovoz {

// The widths of texts in the fonts of chips (12 points, medium; italic for unnamed records)
// and of badges (11 points, semibold).
struct GridTextMeasures {
    std::function<double(const QString&)> chip;
    std::function<double(const QString&)> italicChip;
    std::function<double(const QString&)> badge;
};

struct GridBadgeLayout {
    QRectF rect;
    QString text;
    friend bool operator==(const GridBadgeLayout&, const GridBadgeLayout&) = default;
};

struct GridLinkedRecordLayout {
    // The round add control of the empty cell while it is selected.
    std::optional<QRectF> addControl;
    std::optional<QRectF> chip;
    QString chipText;
    bool isUnnamed = false; // the chip text is "Unnamed record"
    std::optional<GridBadgeLayout> badge;
};

// One chip of a select cell: the matched option's label, identity and colour, else the
// cell's own text without either.
struct SelectChipValue {
    QString label;
    std::optional<QUuid> optionID;
    std::optional<SelectOptionColorID> colorID;
    friend bool operator==(const SelectChipValue&, const SelectChipValue&) = default;
};

struct SelectChipValues {
    QList<SelectChipValue> chips;
    qint64 hiddenCount = 0; // multiple select only
    bool isTruncated = false; // multiple select only
};

// A row of chips (select options or files) and the badge counting what was left out.
struct GridChipRowLayout {
    QList<QRectF> chips; // the first chips.size() values, in order
    std::optional<GridBadgeLayout> badge;
};

struct GridSpinnerLabelLayout {
    QRectF spinner; // 12 × 12
    std::optional<QRectF> text; // only when the rectangle leaves room beside the spinner
};

class GridChipLayout {
public:
    static constexpr double linkedRecordChipHeight = 18;
    static constexpr double linkedRecordChipRadius = 5;
    static constexpr double selectChipHeight = 20;
    static constexpr double fileChipHeight = 20;
    static constexpr double fileChipRadius = 6;
    static constexpr double chipGap = 4;
    static constexpr double spinnerSize = 12;
    static constexpr qsizetype multiSelectChipLimit = 12;

    // The text a linked-record cell shows for a record without a usable name.
    static QString unnamedRecordText();

    // max(text width + 16, 28) and max(text width + 14, 28).
    static double linkedRecordBadgeWidth(double textWidth);
    static double countBadgeWidth(double textWidth);

    // The first linked record as a chip, and a badge with the total count when there are more.
    static GridLinkedRecordLayout linkedRecord(
        const QString& text, bool isSelectedCell, const QRectF& cell, const GridTextMeasures& measures);

    // The first option of each folded label, for selectChipValues.
    static QHash<QString, SelectOption> optionsByFoldedLabel(const QList<SelectOption>& options);
    // The cell's values (12 for multiple select, 1 for single select, repeats dropped) as chips.
    static SelectChipValues selectChipValues(
        const QString& text, SheetColumnType type, const QHash<QString, SelectOption>& optionsByFoldedLabel);
    static GridChipRowLayout selectChips(
        const SelectChipValues& values, const QRectF& cell, const GridTextMeasures& measures);

    static GridChipRowLayout fileChips(const QStringList& names, const QRectF& cell, const GridTextMeasures& measures);

    // The spinner (and the label's room) inside a rectangle for a label of that width.
    static GridSpinnerLabelLayout spinnerLabel(double textWidth, const QRectF& rect);
};

} // namespace zavovoz
