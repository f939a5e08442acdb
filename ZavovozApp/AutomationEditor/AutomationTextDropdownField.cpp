#include "AutomationEditor/AutomationTextDropdownField.h"

#include <algorithm>

namespace zavovoz {
namespace {

QList<AutomationDropdownRow> rowsOf(const QList<AutomationTextDropdownOption>& options)
{
    QList<AutomationDropdownRow> rows;
    for (const AutomationTextDropdownOption& option : options)
        rows.append({ option.title, option.systemImage, std::nullopt });
    return rows;
}

std::optional<int> chosenRow(const QList<AutomationTextDropdownOption>& options, const QString& selection)
{
    const auto match = std::find_if(options.begin(), options.end(),
        [&](const AutomationTextDropdownOption& option) { return option.value == selection; });
    return match == options.end() ? std::nullopt : std::optional<int>(int(match - options.begin()));
}

} // namespace

AutomationTextDropdownField::AutomationTextDropdownField(const QString& title, const QString& placeholder,
    const QList<AutomationTextDropdownOption>& options, const QString& selection, std::optional<int> maxWidth,
    QWidget* parent, bool isDisabled)
    : AutomationDropdownBox(
        title, placeholder, rowsOf(options), chosenRow(options, selection), maxWidth, isDisabled, parent)
    , m_options(options)
{
    connect(this, &AutomationDropdownBox::rowPicked, this, [this](int row) { emit selected(m_options.at(row).value); });
}

std::optional<QString> AutomationTextDropdownField::currentValue() const
{
    const std::optional<int> row = shownRow();
    return row && *row < m_options.size() ? std::optional<QString>(m_options.at(*row).value) : std::nullopt;
}

} // namespace zavovoz
