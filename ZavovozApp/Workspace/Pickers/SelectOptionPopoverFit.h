#pragma once
// The pickers change height as their rows come and go; a popover laid over a window as a
// plain child is not resized by its content's layout. Main thread only.

class QWidget;

namespace zavovoz {

// On the next turn, `content` and each widget above it up to the one that lies directly on a
// window take their size hints, and that one moves up as far as it now overflows the window;
// nothing happens when `content` is gone by then.
void fitHostingPopover(QWidget* content);

} // namespace zavovoz
