#include "DesignSystem/Rows/SheetChoiceRow.h"

#include "DesignSystem/Rows/SheetIconTile.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zavovoz {

namespace {
constexpr int tileSize = 34;
constexpr int minimumRowHeight = 44;
} // namespace

SheetChoiceRow::SheetChoiceRow(const SheetChoiceRowContent& content, QWidget* trailing, QWidget* parent)
    : SheetRow(SheetRowKind::choice, parent)
    , m_title(new SheetLabel({}, content.titleFont, DesignTokens::textPrimary, this))
    , m_subtitle(new SheetLabel({}, content.subtitleFont, DesignTokens::textTertiary, this))
    , m_check(new SafeSymbol(QStringLiteral("checkmark.circle.fill"), QStringLiteral("checkmark.circle.fill"), this))
{
    setDisabledHover(DisabledHover::ignored);
    setMinimumHeight(minimumRowHeight);
    auto* layout = contentLayout();
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    m_subtitle->setWordWrap(true);
    layout->addLayout(texts, 1);
    // The spacer has no minimum but keeps the stack spacing on both of its sides.
    layout->addSpacing(12);
    if (trailing)
        layout->addWidget(trailing);
    m_check->setColor(DesignTokens::plum);
    layout->addWidget(m_check);
    for (QWidget* widget :
        { static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_subtitle), static_cast<QWidget*>(m_check) })
        passPointerThrough(widget);
    m_content = content;
    apply();
}

void SheetChoiceRow::setContent(const SheetChoiceRowContent& content)
{
    const bool tileChanged
        = content.systemImage != m_content.systemImage || content.fallbackSystemImage != m_content.fallbackSystemImage;
    m_content = content;
    if (tileChanged) {
        delete m_tile;
        m_tile = nullptr;
    }
    apply();
}

bool SheetChoiceRow::showsCheckMark() const { return !m_check->isHidden(); }

void SheetChoiceRow::selectionDidChange()
{
    m_content.isSelected = isSelected();
    m_check->setVisible(isSelected());
}

void SheetChoiceRow::apply()
{
    const bool enabled = m_content.isEnabled;
    if (m_content.systemImage && !m_tile) {
        m_tile = new SheetIconTile(*m_content.systemImage, m_content.fallbackSystemImage.value_or(QString()),
            m_content.iconForeground, m_content.iconFill, tileSize, 6, this);
        passPointerThrough(m_tile);
        contentLayout()->insertWidget(0, m_tile, 0, Qt::AlignVCenter);
        m_tile->show();
    }
    if (m_tile) {
        m_tile->setColors(enabled ? m_content.iconForeground : DesignTokens::textTertiary,
            enabled ? m_content.iconFill : DesignTokens::appBackground);
    }
    m_title->setText(m_content.title);
    m_title->setFont(m_content.titleFont.font());
    m_title->setColor(enabled ? DesignTokens::textPrimary : DesignTokens::textTertiary);
    m_subtitle->setText(m_content.subtitle.value_or(QString()));
    m_subtitle->setFont(m_content.subtitleFont.font());
    m_subtitle->setColor(DesignTokens::textTertiary);
    m_subtitle->setVisible(m_content.subtitle.has_value());
    m_check->setGlyphSize(m_content.titleFont.size);
    setToolTip(m_content.title);
    setAccessibleName(m_content.title);
    setBaseLook(m_content.baseFill, m_content.drawsBaseStroke);
    setEnabled(enabled);
    setSelected(m_content.isSelected);
    m_check->setVisible(m_content.isSelected);
}

} // namespace zavovoz
