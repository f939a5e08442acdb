#include "DesignSystem/ColorToken.h"

namespace zavovoz {

QColor ColorToken::resolve(ColorScheme scheme) const
{
    QColor color = QColor::fromRgb(scheme == ColorScheme::dark ? dark : light);
    color.setAlphaF(float(alpha));
    return color;
}

QColor ColorToken::resolved() const { return resolve(Appearance::instance().colorScheme()); }

QColor mixColors(const QColor& a, const QColor& b, qreal t)
{
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    const qreal alpha = a.alphaF() + (b.alphaF() - a.alphaF()) * t;
    if (alpha <= 0)
        return QColor(0, 0, 0, 0);
    auto channel = [&](qreal from, qreal to) {
        return qBound(0.0, (from * a.alphaF() + (to * b.alphaF() - from * a.alphaF()) * t) / alpha, 1.0);
    };
    return QColor::fromRgbF(float(channel(a.redF(), b.redF())), float(channel(a.greenF(), b.greenF())),
        float(channel(a.blueF(), b.blueF())), float(alpha));
}

ColorToken mixedOpaqueToken(const ColorToken& a, const ColorToken& b, qreal t)
{
    const auto mixed = [&](ColorScheme scheme) { return mixColors(a.resolve(scheme), b.resolve(scheme), t).rgb(); };
    return ColorToken::pair(mixed(ColorScheme::light), mixed(ColorScheme::dark));
}

} // namespace zavovoz
