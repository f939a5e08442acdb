#pragma once
// The rows of the select option lists: an option to choose (its colour swatch, its label and,
// while chosen, a filled check: a square for a multiple select, a circle for a single one),
// "No selection", and the row that adds the typed text as a new option with a colour button
// before it. Each reports a click through the action it is given. Owned by their Qt parent;
// main thread.

#include "DesignSystem/Rows/SheetSelectableListRow.h"
#include "Model/SelectOption.h"

#include <QAbstractButton>
#include <functional>
#include <optional>

namespace zavovoz {

class HoverAnimation;
class SelectOptionColorMenu;

class SelectOptionSelectableRow : public SheetSelectableListRow {
    Q_OBJECT
public:
    SelectOptionSelectableRow(const SelectOption& option, bool isSelected, bool isMultiple,
        std::function<void()> action, QWidget* parent = nullptr);

    const SelectOption& option() const { return m_option; }

private:
    SelectOption m_option;
    bool m_isMultiple;
};

class SelectOptionEmptyRow : public SheetSelectableListRow {
    Q_OBJECT
public:
    SelectOptionEmptyRow(bool isSelected, std::function<void()> action, QWidget* parent = nullptr);
};

class SelectOptionCreateRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumHeight = 44;

    // `colorID` is the colour chosen for the new option so far (none: automatic); choices go
    // out through colorChosen().
    SelectOptionCreateRow(const QString& label, std::optional<SelectOptionColorID> colorID,
        std::function<void()> action, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    SelectOptionColorMenu* colorMenu() const { return m_colorMenu; }
    QAbstractButton* addButton() const { return m_addButton; }
    bool isHovered() const;

signals:
    void colorChosen(SelectOptionColorID color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    SelectOptionColorMenu* m_colorMenu;
    QAbstractButton* m_addButton;
    HoverAnimation* m_hover;
};

} // namespace zavovoz
