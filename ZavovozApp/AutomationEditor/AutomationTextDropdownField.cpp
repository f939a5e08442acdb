#include "AutomationEditor/AutomationTextDropdownField.h"

namespace zavovoz {
namespace {

QList<AutomationDropdownRow> rowsOf(const QList<AutomationTextDropdownOption>& options)
{
    QList<AutomationDropdownRow> rows;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const AutomationTextDropdownOption& option = options.at(i);
        rows.append({ option.title, option.systemImage, std::nullopt, firstOptionWithSameValue(options, i) });
    }
    return rows;
}

} // namespace

AutomationTextDropdownField::AutomationTextDropdownField(const QString& title, const QString& placeholder,
    const QList<AutomationTextDropdownOption>& options, const QString& selection, std::optional<int> maxWidth,
    QWidget* parent, bool isDisabled)
    : AutomationDropdownBox(
        title, placeholder, rowsOf(options), firstOptionWithValue(options, selection), maxWidth, isDisabled, parent)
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
