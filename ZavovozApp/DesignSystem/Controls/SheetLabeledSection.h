#pragma once
// A form section: its label in capitals in a 92-point column at the left, and the content,
// padded by 16 points and at most `maxContentWidth` wide, on a panel at the right.
// Owned by its Qt parent; main thread.

#include "DesignSystem/FontToken.h"

#include <QWidget>

namespace zavovoz {

class SheetLabel;
class SheetPanelChrome;

class SheetLabeledSection : public QWidget {
    Q_OBJECT
public:
    // `content` becomes a child of the section's panel.
    SheetLabeledSection(
        const QString& title, qreal maxContentWidth, FontToken labelFont, QWidget* content, QWidget* parent = nullptr);

    SheetLabel* label() const { return m_label; }
    SheetPanelChrome* panel() const { return m_panel; }

private:
    SheetLabel* m_label;
    SheetPanelChrome* m_panel;
};

} // namespace zavovoz
