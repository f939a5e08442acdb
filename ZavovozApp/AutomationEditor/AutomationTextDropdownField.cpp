#include "AutomationEditor/AutomationTextDropdownField.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetFormField.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace zavovoz {

AutomationTextDropdownField::AutomationTextDropdownField(const QString& title, const QString& placeholder,
    const QList<AutomationTextDropdownOption>& options, const QString& selection, std::optional<int> maxWidth,
    QWidget* parent)
    : QWidget(parent)
    , m_options(options)
    , m_box(new QComboBox)
{
    m_box->setAccessibleName(title);
    m_box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_box->setFont(DesignTokens::bodyFont.font());
    const auto match = std::find_if(m_options.begin(), m_options.end(),
        [&](const AutomationTextDropdownOption& option) { return option.value == selection; });
    // The placeholder is a row of its own only while nothing offered is chosen.
    m_showsPlaceholder = match == m_options.end();
    if (m_showsPlaceholder)
        m_box->addItem(placeholder);
    for (const AutomationTextDropdownOption& option : m_options)
        m_box->addItem(option.title);
    m_box->setCurrentIndex(m_showsPlaceholder ? 0 : int(match - m_options.begin()));
    if (maxWidth)
        setMaximumWidth(*maxWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SheetFormField(title, DesignTokens::captionFont, m_box));
    connect(m_box, &QComboBox::activated, this, [this](int index) {
        const int row = index - (m_showsPlaceholder ? 1 : 0);
        if (row >= 0 && row < m_options.size())
            emit selected(m_options.at(row).value);
    });
}

std::optional<QString> AutomationTextDropdownField::currentValue() const
{
    const int row = m_box->currentIndex() - (m_showsPlaceholder ? 1 : 0);
    return row >= 0 && row < m_options.size() ? std::optional<QString>(m_options.at(row).value) : std::nullopt;
}

} // namespace zavovoz
