#include "StartScreen/ConnectedCloudGlyph.h"

#include "DesignSystem/SafeSymbol.h"
#include "StartScreen/StartScreenTheme.h"

#include <QHBoxLayout>

namespace zavovoz {

using namespace StartScreenTheme;

ConnectedCloudGlyph::ConnectedCloudGlyph(const QString& message, std::function<void()> action, QWidget* parent)
    : StartCardSurface(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* symbol = new SafeSymbol(QStringLiteral("checkmark.icloud"), {}, this);
    symbol->setGlyphSize(16);
    symbol->setColor(success);
    passPointerThrough(symbol);
    layout->addWidget(symbol, 0, Qt::AlignCenter);
    setFixedSize(28, 28);
    const QString help = helpText(message);
    setToolTip(help);
    setAccessibleName(help);
    setObjectName(QStringLiteral("start-screen-cloud-connection-chip"));
    connect(this, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
}

QString ConnectedCloudGlyph::helpText(const QString& message)
{
    const QString trimmed = message.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Connected to Zavovoz Cloud") : trimmed;
}

ColorToken ConnectedCloudGlyph::fill(State state) const
{
    return state == State::hovered ? success.withOpacity(0.12) : ColorToken::clear();
}

ColorToken ConnectedCloudGlyph::outline(State) const { return ColorToken::clear(); }

} // namespace zavovoz
