#include "DesignSystem/ColorToken.h"

namespace zavovoz {

QColor ColorToken::resolve(ColorScheme scheme) const
{
    QColor color = QColor::fromRgb(scheme == ColorScheme::dark ? dark : light);
    color.setAlphaF(float(alpha));
    return color;
}

QColor ColorToken::resolved() const
{
    return resolve(Appearance::instance().colorScheme());
}

} // namespace zavovoz
