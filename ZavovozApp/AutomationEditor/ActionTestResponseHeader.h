#pragma once
// The header of the inline test's response section: a chevron, "Response" and the test's
// status word in its colour, on the hover fill while the pointer is over it. Clicking it
// toggles the section; the fill eases in and out with the kit's hover animation. Owned by its Qt parent; main thread.

#include "DesignSystem/ColorToken.h"
#include "DesignSystem/HoverButton.h"

#include <functional>

namespace zavovoz {

class SheetLabel;

class ActionTestResponseHeader : public HoverButton {
    Q_OBJECT
public:
    // `hovered` hears every enter and leave.
    ActionTestResponseHeader(bool isExpanded, bool isHovered, const QString& statusWord, ColorToken statusColor,
        std::function<void(bool)> hovered, QWidget* parent = nullptr);

    SheetLabel* statusLabel() const { return m_status; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::function<void(bool)> m_hovered;
    SheetLabel* m_status;
};

} // namespace zavovoz
