#pragma once
// A popover window around a SheetPopoverContainer, shown next to an anchor widget. It is a
// popup: a click anywhere outside it closes it, and closed() reports that once per showing.
// Deletes nothing it did not make; owned by its Qt parent; main thread.

#include <QWidget>

namespace zavovoz {

class SheetPopoverContainer;

class SheetPopover : public QWidget {
    Q_OBJECT
public:
    // The container becomes the popover's only child.
    explicit SheetPopover(SheetPopoverContainer* container, QWidget* parent = nullptr);

    SheetPopoverContainer* container() const { return m_container; }
    // Opens below the anchor, left edges aligned.
    void showBelow(QWidget* anchor);

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    SheetPopoverContainer* m_container;
};

} // namespace zavovoz
