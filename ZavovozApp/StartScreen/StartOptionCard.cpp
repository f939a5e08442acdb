#include "StartScreen/StartOptionCard.h"

#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/Rows/SheetIconTile.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetLabel.h"
#include "StartScreen/StartScreenTheme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zavovoz {

using namespace StartScreenTheme;

StartOptionCard::StartOptionCard(Content content, std::function<void()> action, QWidget* parent)
    : StartCardSurface(parent)
    , m_content(std::move(content))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 11, 12, 11);
    row->setSpacing(12);
    auto* tile
        = new SheetIconTile(m_content.systemImage, {}, m_content.iconForeground, m_content.iconFill, 30, 4, this);
    row->addWidget(tile);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* title = new SheetElidedLabel(m_content.title, cardTitleFont, primaryText, this);
    auto* subtitle = new SheetElidedLabel(m_content.subtitle, captionFont, tertiaryText, this);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    if (m_content.ctaText) {
        auto* cta = new QHBoxLayout;
        cta->setSpacing(4);
        auto* text = new SheetLabel(*m_content.ctaText, labelFont, accent, this);
        auto* arrow = new SafeSymbol(QStringLiteral("arrow.right"), {}, this);
        arrow->setGlyphSize(11);
        arrow->setColor(accent);
        cta->addWidget(text);
        cta->addWidget(arrow);
        passPointerThrough(text);
        passPointerThrough(arrow);
        row->addLayout(cta);
    } else {
        m_chevron = new SafeSymbol(QStringLiteral("chevron.right"), {}, this);
        m_chevron->setGlyphSize(12);
        m_chevron->setColor(tertiaryText);
        passPointerThrough(m_chevron);
        row->addWidget(m_chevron);
    }
    for (QWidget* child :
        { static_cast<QWidget*>(tile), static_cast<QWidget*>(title), static_cast<QWidget*>(subtitle) })
        passPointerThrough(child);
    setMinimumHeight(52);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(m_content.title);
    setObjectName(identifier(m_content));
    setAccessibleName(m_content.title);
    connect(this, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
}

QString StartOptionCard::identifier(const Content& content)
{
    return content.accessibilityID.value_or(QStringLiteral("start-screen-option-") + content.title);
}

ColorToken StartOptionCard::fill(State state) const
{
    if (m_content.isAccented)
        return accentWash;
    return state == State::hovered ? hoverSurface : background;
}

ColorToken StartOptionCard::outline(State state) const
{
    if (m_content.isAccented)
        return state == State::hovered ? accentOutline : accentOutline.withOpacity(0.8);
    return state == State::hovered ? hoverBorder : border;
}

void StartOptionCard::hoverDidChange(bool hovered)
{
    if (m_chevron)
        m_chevron->setColor(hovered ? secondaryText : tertiaryText);
}

} // namespace zavovoz
