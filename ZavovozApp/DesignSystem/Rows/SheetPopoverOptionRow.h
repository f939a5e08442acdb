#pragma once
// A compact menu entry inside a popover: an optional icon in an 18-point box, a one-line
// title and a check mark at the right end for the current choice; at least 32 points high.
// Owned by its Qt parent; main thread.

#include "DesignSystem/Rows/SheetRow.h"

#include <optional>

namespace zavovoz {

class SafeSymbol;
class SheetElidedLabel;

class SheetPopoverOptionRow : public SheetRow {
    Q_OBJECT
public:
    SheetPopoverOptionRow(const QString& title, const std::optional<QString>& systemImage, ColorToken iconForeground,
        bool isSelected, QWidget* parent = nullptr);

    SheetElidedLabel* titleLabel() const { return m_title; }
    SafeSymbol* checkMark() const { return m_check; }

protected:
    void selectionDidChange() override;

private:
    SheetElidedLabel* m_title;
    SafeSymbol* m_check;
};

} // namespace zavovoz
