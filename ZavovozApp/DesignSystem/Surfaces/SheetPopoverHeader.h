#pragma once
// The title bar of a popover: the title in the headline font at the left and the caller's
// trailing view (a close or action button) at the right. Owned by its Qt parent; main thread.

#include <QWidget>

namespace zavovoz {

class SheetLabel;

class SheetPopoverHeader : public QWidget {
    Q_OBJECT
public:
    // `trailing` (may be null) becomes a child of the header.
    SheetPopoverHeader(const QString& title, QWidget* trailing = nullptr, QWidget* parent = nullptr);

    SheetLabel* titleLabel() const { return m_title; }

private:
    SheetLabel* m_title;
};

} // namespace zavovoz
