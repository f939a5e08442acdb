#include "DesignSystem/FontToken.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

namespace zavovoz {

QFont FontToken::font() const
{
    QFont font;
    font.setFamilies(families());
    // Sizes are points of the design, which are device-independent pixels here. Pixel sizes
    // are whole, so a fractional size goes through the point size at the screen's logical
    // resolution.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (size == qreal(qRound(size)) || !screen)
        font.setPixelSize(qRound(size));
    else
        font.setPointSizeF(size * 72.0 / screen->logicalDotsPerInchY());
    font.setWeight(weight);
    return font;
}

QStringList FontToken::families() { return { QStringLiteral("Inter"), QStringLiteral("sans-serif") }; }

} // namespace zavovoz
