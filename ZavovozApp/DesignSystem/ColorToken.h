#pragma once
// One colour of the design: a light and a dark value (equal for a fixed colour) and an alpha.
// Resolved each time it is drawn, so a switch of appearance shows at the next repaint.
// A constant value; copy freely, any thread (resolved() reads the appearance: main thread).

#include "DesignSystem/Appearance.h"

#include <QColor>
#include <QRgb>

namespace zavovoz {

struct ColorToken {
    QRgb light = 0;
    QRgb dark = 0;
    qreal alpha = 1.0;

    static constexpr ColorToken pair(QRgb light, QRgb dark) { return { light, dark, 1.0 }; }
    static constexpr ColorToken fixed(QRgb rgb, qreal alpha = 1.0) { return { rgb, rgb, alpha }; }
    static constexpr ColorToken clear() { return { 0, 0, 0.0 }; }

    // The same colour with its alpha multiplied by opacity.
    constexpr ColorToken withOpacity(qreal opacity) const { return { light, dark, alpha * opacity }; }
    constexpr bool isFixed() const { return light == dark; }

    // The dark value for the dark scheme, the light value otherwise. The channels are taken
    // as sRGB.
    QColor resolve(ColorScheme scheme) const;
    // For the current appearance.
    QColor resolved() const;

    friend constexpr bool operator==(const ColorToken&, const ColorToken&) = default;
};

// The colour a fraction t of the way from a to b, blended with premultiplied alpha so that a
// clear end fades rather than darkens.
QColor mixColors(const QColor& a, const QColor& b, qreal t);

// The token a fraction t of the way from a to b in each appearance, opaque (a hover that eases
// a text or symbol colour between two opaque tokens).
ColorToken mixedOpaqueToken(const ColorToken& a, const ColorToken& b, qreal t);

} // namespace zavovoz
