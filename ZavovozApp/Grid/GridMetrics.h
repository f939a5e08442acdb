#pragma once
// The grid's sizes in points, shared by its layout, painting, hit-testing and pointer handling,
// so that what is drawn and what a press finds are measured by the same numbers.

namespace zavovoz::GridMetrics {

// Rows, the header band and the row-number column.
inline constexpr double rowHeight = 36; // at the default row density
inline constexpr double columnHeaderHeight = 38;
inline constexpr double minimumRowNumberWidth = 40;

// Column widths: a column without a stored width, the limits of a divider drag, the widest an
// automatic fit makes a column, and the add-column strip right of the last column.
inline constexpr double defaultColumnWidth = 172;
inline constexpr double minimumColumnWidth = 56;
inline constexpr double maximumManualColumnWidth = 640;
inline constexpr double maximumExpandedColumnWidth = 420;
inline constexpr double addColumnWidth = 64;
// How far either side of a column's right edge a press resizes it.
inline constexpr double columnResizeHitWidth = 5;

// The controls drawn inside cells.
inline constexpr double fillHandleSize = 9;
inline constexpr double expandControlSize = 18;
inline constexpr double linkedRecordAddControlSize = 18;
inline constexpr double booleanCheckboxSize = 16;
inline constexpr double buttonCellHeight = 24;
inline constexpr double buttonCellMinimumWidth = 56;
inline constexpr double buttonCellHorizontalPadding = 24;
inline constexpr double buttonCellHorizontalInset = 10;
inline constexpr double buttonCellVerticalInset = 4;

// Where a cell's text starts, and the room kept at its right (more beside the expand control).
inline constexpr double cellTextLeft = 12;
inline constexpr double cellTextTop = 7;
inline constexpr double cellTextMargin = 8;
inline constexpr double cellTextMarginBesideExpandControl = 30;

// The in-cell editor grows to at least this many rows when its text wraps, and to at most the
// second.
inline constexpr double expandedEditorRowSpan = 2;
inline constexpr double maximumExpandedEditorRowSpan = 6;

// The room a popover keeps from the edges of the visible area.
inline constexpr double popoverViewportPadding = 12;

} // namespace zavovoz::GridMetrics
