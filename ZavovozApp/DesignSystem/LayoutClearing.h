#pragma once
// Emptying a layout before its content is built again: every item is taken out (nested layouts
// emptied first) and every widget in it leaves the widget tree at once, so that only the new
// content is shown and found. Main thread only.

class QLayout;

namespace zavovoz {

class LayoutClearing {
public:
    // Whether the widgets may still be handling an event (the rebuild can run from a click of
    // one of its own buttons).
    enum class Widgets { deleteNow, deleteLater };

    LayoutClearing() = delete;

    static void clear(QLayout& layout, Widgets widgets = Widgets::deleteLater);
};

} // namespace zavovoz
