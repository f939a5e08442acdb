#include "AutomationEditor/AutomationDropdownField.h"

#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetFormField.h"
#include "Support/UuidText.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace zavovoz {

AutomationDropdownField::AutomationDropdownField(const QString& title, const QList<AutomationDropdownOption>& options,
    const std::optional<QUuid>& selection, std::optional<int> maxWidth, bool isDisabled, QWidget* parent)
    : QWidget(parent)
    , m_options(options)
    , m_box(new QComboBox)
{
    m_box->setAccessibleName(title);
    m_box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_box->setFont(DesignTokens::bodyFont.font());
    int shown = 0;
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        const AutomationDropdownOption& option = m_options.at(i);
        if (option.columnType)
            m_box->addItem(columnTypeIcon(*option.columnType), option.title);
        else
            m_box->addItem(option.title);
        if (selection && option.value == selection)
            shown = int(i);
    }
    m_box->setCurrentIndex(shown);
    m_box->setEnabled(!isDisabled);
    if (maxWidth)
        setMaximumWidth(*maxWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SheetFormField(title, DesignTokens::captionFont, m_box));
    connect(m_box, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_options.size())
            emit selected(m_options.at(index).value);
    });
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
    const int index = m_box->currentIndex();
    return index >= 0 && index < m_options.size() ? m_options.at(index).value : std::nullopt;
}

} // namespace zavovoz
