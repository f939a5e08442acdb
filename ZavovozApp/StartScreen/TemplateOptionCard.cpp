#include "StartScreen/TemplateOptionCard.h"

#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/Rows/SheetIconTile.h"
#include "StartScreen/StartScreenTheme.h"

#include <QVBoxLayout>

namespace zavovoz {

using namespace StartScreenTheme;

TemplateOptionCard::TemplateOptionCard(Content content, std::function<void()> action, QWidget* parent)
    : StartCardSurface(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* tile = new SheetIconTile(content.systemImage, {}, content.iconForeground, content.iconFill, 30, 4, this);
    column->addWidget(tile, 0, Qt::AlignLeft);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* title = new SheetElidedLabel(content.title, cardTitleFont, primaryText, this);
    auto* subtitle = new SheetElidedLabel(content.subtitle, captionFont, tertiaryText, this);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    column->addLayout(texts);
    for (QWidget* child :
        { static_cast<QWidget*>(tile), static_cast<QWidget*>(title), static_cast<QWidget*>(subtitle) })
        passPointerThrough(child);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(content.title);
    setObjectName(identifier(content));
    setAccessibleName(content.title);
    connect(this, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
}

QString TemplateOptionCard::identifier(const Content& content)
{
    return content.accessibilityID.value_or(QStringLiteral("start-screen-template-option-") + content.title);
}

ColorToken TemplateOptionCard::fill(State state) const { return state == State::hovered ? hoverSurface : background; }

ColorToken TemplateOptionCard::outline(State state) const { return state == State::hovered ? hoverBorder : border; }

} // namespace zavovoz
