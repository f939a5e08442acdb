#include "DesignSystem/Controls/SheetInlineHint.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetLabel.h"

#include <QHBoxLayout>

namespace zavovoz {

SheetInlineHint::SheetInlineHint(const QString& text, Tone tone, QWidget* parent)
    : QWidget(parent)
    , m_symbol(new SafeSymbol(symbolName(tone), symbolName(tone), this))
    , m_text(new SheetLabel(text, DesignTokens::captionMediumFont, color(tone), this))
{
    m_symbol->setColor(color(tone));
    m_symbol->setGlyphSize(DesignTokens::captionMediumFont.size);
    m_text->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_symbol, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    setAccessibleName(text);
}

QString SheetInlineHint::symbolName(Tone tone)
{
    switch (tone) {
    case Tone::warning:
        return QStringLiteral("exclamationmark.triangle");
    case Tone::success:
        return QStringLiteral("checkmark.circle.fill");
    case Tone::info:
        break;
    }
    return QStringLiteral("info.circle");
}

ColorToken SheetInlineHint::color(Tone tone)
{
    switch (tone) {
    case Tone::warning:
        return DesignTokens::coral;
    case Tone::success:
        return DesignTokens::green;
    case Tone::info:
        break;
    }
    return DesignTokens::textSecondary;
}

} // namespace zavovoz
