#pragma once
// A 1-point line in the border colour across its parent's layout: the divider between a
// board's toolbar and its content and between the parts of a popover. Main thread only.

#include <QWidget>

namespace zavovoz {

class HairlineDivider : public QWidget {
public:
    explicit HairlineDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zavovoz
