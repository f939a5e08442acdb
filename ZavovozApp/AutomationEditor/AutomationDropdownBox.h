#pragma once
// What every labelled dropdown of the automation editor shares: the title in the small font
// above the kit's input box showing the chosen row, or the placeholder when no row is chosen,
// with the up-down chevron, and a menu of the rows, each with its field type's or its own
// symbol before the title, as the action type dropdown draws them. It is off (faded, cannot be
// opened) while disabled or without rows; the accessible name is the title, ", " and what the
// box shows. The typed dropdowns map rows to their values. Owned by its Qt parent; main thread.

#include "Model/SheetColumnType.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QComboBox;

namespace zavovoz {

struct AutomationDropdownRow {
    QString title;
    std::optional<QString> systemImage;
    std::optional<SheetColumnType> columnType; // wins over the symbol
    // The first row whose value equals this row's: rows that share a value are checked together.
    int firstWithSameValue = -1;
};

// The first option, in list order, whose value equals the selection; none when none does.
template <class Option, class Value>
std::optional<int> firstOptionWithValue(const QList<Option>& options, const Value& selection)
{
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (options.at(i).value == selection)
            return int(i);
    }
    return std::nullopt;
}

// What every row of the menu compares: the first option whose value equals its own.
template <class Option> int firstOptionWithSameValue(const QList<Option>& options, qsizetype index)
{
    return firstOptionWithValue(options, options.at(index).value).value_or(int(index));
}

class AutomationDropdownBox : public QWidget {
    Q_OBJECT
public:
    // `chosen` is the row shown, none for the placeholder.
    AutomationDropdownBox(const QString& title, const QString& placeholder, const QList<AutomationDropdownRow>& rows,
        std::optional<int> chosen, std::optional<int> maxWidth, bool isDisabled, QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_box; }
    // The row the box shows; none while the placeholder shows.
    std::optional<int> shownRow() const;
    bool isOff() const { return m_isOff; }

signals:
    // The person picked a row (also the one already chosen).
    void rowPicked(int row);

private:
    QComboBox* m_box;
    bool m_showsPlaceholder;
    bool m_isOff;
};

} // namespace zavovoz
