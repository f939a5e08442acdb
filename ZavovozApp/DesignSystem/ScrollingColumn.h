#pragma once
// A scroll area set up for a column of rows: no frame, no horizontal bar, the rows as wide as
// the area and its viewport clear. QScrollArea fills the rows' widget with the window colour;
// a caller that lets its own background show through turns that off after. Main thread.

class QMargins;
class QScrollArea;
class QVBoxLayout;

namespace zavovoz {

class ScrollingColumn {
public:
    ScrollingColumn() = delete;

    // Gives `scroll` a widget for the rows, laid out top to bottom with `margins` and `spacing`,
    // and returns its layout.
    static QVBoxLayout* install(QScrollArea& scroll, const QMargins& margins, int spacing);
};

} // namespace zavovoz
