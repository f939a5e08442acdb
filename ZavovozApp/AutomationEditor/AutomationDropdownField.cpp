#include "AutomationEditor/AutomationDropdownField.h"

#include "Support/UuidText.h"

namespace zavovoz {

namespace {

QList<AutomationDropdownRow> rowsOf(const QList<AutomationDropdownOption>& options)
{
    QList<AutomationDropdownRow> rows;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const AutomationDropdownOption& option = options.at(i);
        rows.append({ option.title, std::nullopt, option.columnType, firstOptionWithSameValue(options, i) });
    }
    return rows;
}

} // namespace

AutomationDropdownField::AutomationDropdownField(const QString& title, const QList<AutomationDropdownOption>& options,
    const std::optional<QUuid>& selection, std::optional<int> maxWidth, bool isDisabled, QWidget* parent)
    : AutomationDropdownBox(title, options.isEmpty() ? QString() : options.first().title, rowsOf(options),
        firstOptionWithValue(options, selection), maxWidth, isDisabled, parent)
    , m_options(options)
{
    connect(this, &AutomationDropdownBox::rowPicked, this, [this](int row) { emit selected(m_options.at(row).value); });
}

QList<AutomationDropdownOption> AutomationDropdownField::tableOptions(
    const QString& placeholder, const QList<LinkedRecordTableOption>& tables)
{
    QList<AutomationDropdownOption> options { { QStringLiteral("none"), std::nullopt, placeholder, std::nullopt } };
    for (const LinkedRecordTableOption& table : tables)
        options.append({ UuidText::format(table.id), table.id, table.name, std::nullopt });
    return options;
}

QList<AutomationDropdownOption> AutomationDropdownField::fieldOptions(
    const QString& placeholder, const QList<LinkedRecordFieldOption>& fields)
{
    QList<AutomationDropdownOption> options { { QStringLiteral("none"), std::nullopt, placeholder, std::nullopt } };
    for (const LinkedRecordFieldOption& field : fields)
        options.append({ UuidText::format(field.id), field.id, field.name, field.type });
    return options;
}

std::optional<QUuid> AutomationDropdownField::currentValue() const
{
    const std::optional<int> row = shownRow();
    return row && *row < m_options.size() ? m_options.at(*row).value : std::nullopt;
}

} // namespace zavovoz
