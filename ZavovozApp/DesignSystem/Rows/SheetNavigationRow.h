#pragma once
// An entry that leads to another page: icon tile, one-line title and subtitle, and an arrow
// that darkens while hovered. The screen that shows it connects clicked() to the page change.
// Owned by its Qt parent; main thread.

#include "DesignSystem/Rows/SheetRow.h"

#include <optional>

namespace zavovoz {

class SafeSymbol;
class SheetElidedLabel;

class SheetNavigationRow : public SheetRow {
    Q_OBJECT
public:
    SheetNavigationRow(const QString& title, const QString& subtitle, const std::optional<QString>& systemImage,
        ColorToken iconForeground, ColorToken iconFill, QWidget* parent = nullptr);

    SafeSymbol* arrow() const { return m_arrow; }
    // The colour the arrow heads for; the drawn one eases there with the hover.
    ColorToken arrowColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SafeSymbol* m_arrow;
};

} // namespace zavovoz
