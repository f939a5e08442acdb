#include "Workspace/Pickers/SelectOptionChip.h"

#include "DesignSystem/Chips/SheetSwatchChip.h"
#include "DesignSystem/DesignTokens.h"

#include <QVBoxLayout>

namespace zavovoz {

SelectOptionChip::SelectOptionChip(
    const SelectOption& option, bool isSelected, std::function<void()> onRemove, SelectChipTint tint, QWidget* parent)
    : QAbstractButton(parent)
    , m_option(option)
    , m_isSelected(isSelected)
    , m_onRemove(std::move(onRemove))
{
    const std::optional<QUuid> tintID = tint == SelectChipTint::byID ? std::optional(option.id) : std::nullopt;
    const ColorToken swatch = DesignTokens::selectOptionChipColor(option.colorID, tintID, option.label);
    m_chip = new SheetSwatchChip(
        option.label, swatch, m_onRemove ? std::optional(QStringLiteral("xmark")) : std::nullopt, this);
    m_chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chip);
    setObjectName(QStringLiteral("select-option-chip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (m_onRemove) {
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Remove ") + option.label);
        setAccessibleName(QStringLiteral("Remove ") + option.label);
        connect(this, &QAbstractButton::clicked, this, [this] { m_onRemove(); });
    } else {
        setAccessibleName(option.label);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

QSize SelectOptionChip::sizeHint() const { return m_chip->sizeHint(); }

void SelectOptionChip::paintEvent(QPaintEvent*)
{
    // The swatch chip draws everything.
}

SelectOptionFocusButton::SelectOptionFocusButton(std::function<void()> action, QWidget* parent)
    : SheetButton(SheetButtonVariant::icon, QString(), parent)
{
    setSymbol(QStringLiteral("plus"));
    setToolTip(QStringLiteral("Search options"));
    setAccessibleName(QStringLiteral("Search options"));
    connect(this, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
}

} // namespace zavovoz
