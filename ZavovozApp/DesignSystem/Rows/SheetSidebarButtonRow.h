#pragma once
// A sidebar entry of an exact height: an icon that falls back to "circle", the caller's label
// stretched over the width, and the caller's trailing view. Owned by its Qt parent; main thread.

#include "DesignSystem/Rows/SheetRow.h"

#include <optional>

namespace zavovoz {

class SafeSymbol;

class SheetSidebarButtonRow : public SheetRow {
    Q_OBJECT
public:
    // `label` and `trailing` (either may be null) become children of the row; the label takes
    // the sidebar font and `foreground` when it is a QLabel or a SheetLabel.
    SheetSidebarButtonRow(bool isSelected, qreal height, qreal horizontalPadding, ColorToken foreground,
        const std::optional<QString>& systemImage, ColorToken iconForeground, QWidget* label,
        QWidget* trailing = nullptr, QWidget* parent = nullptr);

    SafeSymbol* icon() const { return m_icon; }

protected:
    void selectionDidChange() override;

private:
    SafeSymbol* m_icon = nullptr;
};

} // namespace zavovoz
