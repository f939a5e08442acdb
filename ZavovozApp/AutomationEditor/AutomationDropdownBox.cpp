#include "AutomationEditor/AutomationDropdownBox.h"

#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetFormField.h"
#include "DesignSystem/SheetLabel.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace zavovoz {

AutomationDropdownBox::AutomationDropdownBox(const QString& title, const QString& placeholder,
    const QList<AutomationDropdownRow>& rows, std::optional<int> chosen, std::optional<int> maxWidth, bool isDisabled,
    QWidget* parent)
    : QWidget(parent)
    , m_box(new QComboBox)
    , m_showsPlaceholder(!chosen || *chosen < 0 || *chosen >= rows.size())
    , m_isOff(isDisabled || rows.isEmpty())
{
    m_box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_box->setFont(DesignTokens::bodyFont.font());
    // The placeholder is a row of its own only while nothing offered is chosen.
    if (m_showsPlaceholder)
        m_box->addItem(placeholder);
    for (const AutomationDropdownRow& row : rows) {
        if (row.columnType)
            m_box->addItem(columnTypeIcon(*row.columnType), row.title);
        else if (row.systemImage)
            m_box->addItem(menuSymbolIcon(*row.systemImage), row.title);
        else
            m_box->addItem(row.title);
    }
    m_box->setCurrentIndex(m_showsPlaceholder ? 0 : *chosen);
    m_box->setAccessibleName(
        title + QStringLiteral(", ") + (m_showsPlaceholder ? placeholder : rows.at(*chosen).title));
    m_box->setToolTip(title);
    m_box->setEnabled(!m_isOff);
    if (m_isOff) {
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.55);
        setGraphicsEffect(fade);
    }
    if (maxWidth)
        setMaximumWidth(*maxWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* field = new SheetFormField(title, DesignTokens::captionFont, m_box);
    if (m_isOff)
        field->titleLabel()->setColor(DesignTokens::textTertiary);
    layout->addWidget(field);
    connect(m_box, &QComboBox::activated, this, [this, count = rows.size()](int index) {
        const int row = index - (m_showsPlaceholder ? 1 : 0);
        if (row >= 0 && row < count)
            emit rowPicked(row);
    });
}

std::optional<int> AutomationDropdownBox::shownRow() const
{
    const int row = m_box->currentIndex() - (m_showsPlaceholder ? 1 : 0);
    return row >= 0 ? std::optional<int>(row) : std::nullopt;
}

} // namespace zavovoz
