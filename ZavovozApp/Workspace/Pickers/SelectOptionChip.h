#pragma once
// The chip of a chosen select option and the plus button that sits after the chips. With a
// remove action the chip is a button ending in an "xmark" ("Remove <label>"); without one it
// is a plain chip that takes no clicks. Its colour is the option's chip colour; the automatic
// tint follows the id, or the label when `usesLabelColor`. Owned by its Qt parent; main thread.

#include "DesignSystem/SheetButton.h"
#include "Model/SelectOption.h"

#include <QAbstractButton>
#include <functional>

namespace zavovoz {

class SheetSwatchChip;

// Whether a chip without a colour of its own takes the automatic tint of its id or its label.
enum class SelectChipTint { byID, byLabel };

class SelectOptionChip : public QAbstractButton {
    Q_OBJECT
public:
    SelectOptionChip(const SelectOption& option, bool isSelected, std::function<void()> onRemove,
        SelectChipTint tint = SelectChipTint::byID, QWidget* parent = nullptr);

    const SelectOption& option() const { return m_option; }
    bool isSelected() const { return m_isSelected; }
    bool isRemovable() const { return bool(m_onRemove); }
    SheetSwatchChip* chip() const { return m_chip; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SelectOption m_option;
    bool m_isSelected;
    std::function<void()> m_onRemove;
    SheetSwatchChip* m_chip;
};

// The icon button with a "plus" that puts the focus into the search field.
class SelectOptionFocusButton : public SheetButton {
    Q_OBJECT
public:
    explicit SelectOptionFocusButton(std::function<void()> action, QWidget* parent = nullptr);
};

} // namespace zavovoz
