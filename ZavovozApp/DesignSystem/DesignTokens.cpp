#include "DesignSystem/DesignTokens.h"

#include "Support/TextServices.h"
#include "Support/UuidText.h"

namespace zavovoz {

const std::array<ColorToken, 6>& DesignTokens::automaticTintPalette()
{
    // Green and plum are not in it; position 4 is the neutral pressed fill.
    static constexpr std::array<ColorToken, 6> palette {
        textPrimary.withOpacity(0.12),
        peach.withOpacity(0.34),
        yellow.withOpacity(0.46),
        blue.withOpacity(0.18),
        pressedFill.withOpacity(0.95),
        coral.withOpacity(0.16),
    };
    return palette;
}

int DesignTokens::automaticTintColor(const std::optional<QUuid>& optionID, QStringView label)
{
    // The identifier wins over the label, and is hashed in its upper-case text: the
    // lower-case form would place options elsewhere.
    const QString key = optionID ? UuidText::format(*optionID) : TextServices::trimmed(label).toLower();
    if (key.isEmpty())
        return 0;
    return int(fnv1a64(key.toUtf8()) % automaticTintPalette().size());
}

ColorToken DesignTokens::selectOptionColor(SelectOptionColorID color)
{
    switch (color) {
    case SelectOptionColorID::gray:
        return textPrimary;
    case SelectOptionColorID::peach:
        return peach;
    case SelectOptionColorID::yellow:
        return yellow;
    case SelectOptionColorID::blue:
        return blue;
    case SelectOptionColorID::green:
        return green;
    case SelectOptionColorID::coral:
        return coral;
    case SelectOptionColorID::plum:
        return plum;
    }
    return textPrimary;
}

ColorToken DesignTokens::selectOptionChipColor(
    std::optional<SelectOptionColorID> color, const std::optional<QUuid>& optionID, QStringView label)
{
    if (!color)
        return automaticTintPalette()[size_t(automaticTintColor(optionID, label))];
    const ColorToken base = selectOptionColor(*color);
    switch (*color) {
    case SelectOptionColorID::gray:
        return base.withOpacity(0.12);
    case SelectOptionColorID::peach:
        return base.withOpacity(0.34);
    case SelectOptionColorID::yellow:
        return base.withOpacity(0.46);
    case SelectOptionColorID::blue:
        return base.withOpacity(0.18);
    case SelectOptionColorID::green:
        return base.withOpacity(0.14);
    case SelectOptionColorID::coral:
    case SelectOptionColorID::plum:
        return base.withOpacity(0.16);
    }
    return base;
}

quint64 DesignTokens::fnv1a64(QByteArrayView bytes)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : bytes) {
        hash ^= quint64(quint8(byte));
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

} // namespace zavovoz
