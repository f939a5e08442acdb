#pragma once
// A row of a selectable list: the caller's leading view, a one-line title and subtitle cut
// with an ellipsis, and the caller's trailing view. Hover wins over selection in its fill.
// The insets lie outside the rounded rectangle. Owned by its Qt parent; main thread.

#include "DesignSystem/Rows/SheetRow.h"

#include <optional>

namespace zavovoz {

class SheetElidedLabel;

class SheetSelectableListRow : public SheetRow {
    Q_OBJECT
public:
    // `leading` and `trailing` (either may be null) become children of the row.
    SheetSelectableListRow(const QString& title, const std::optional<QString>& subtitle, bool isSelected,
        qreal minHeight, qreal horizontalInset, qreal verticalInset, QWidget* leading = nullptr,
        QWidget* trailing = nullptr, QWidget* parent = nullptr);

    SheetElidedLabel* titleLabel() const { return m_title; }
    SheetElidedLabel* subtitleLabel() const { return m_subtitle; }

protected:
    void selectionDidChange() override;

private:
    SheetElidedLabel* m_title;
    SheetElidedLabel* m_subtitle = nullptr;
};

} // namespace zavovoz
