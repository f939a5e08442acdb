/*
 * Maps each select option colour to its raw text and its title, and reads raw text back, with one
 * constant table serving both directions. The enum value is the index into that table, so the rows
 * must follow the enum's order. Reading back walks the list of all colours, so a new colour needs
 * an enum value, a table row and a list entry.
 */
#include "Model/SelectOptionColorID.h"

#include "Model/WorkbookJsonFields.h"

#include <QHashFunctions>

namespace zavovoz {

namespace {

struct ColorRow {
    const char16_t* raw;
    const char16_t* title;
};

// coral has the enum value 5, so it reads the sixth row; a row out of place would give a colour
// another one's name.
constexpr ColorRow kColorRows[] = {
    { u"gray", u"Gray" },
    { u"peach", u"Peach" },
    { u"yellow", u"Yellow" },
    { u"blue", u"Blue" },
    { u"green", u"Green" },
    { u"coral", u"Coral" },
    { u"plum", u"Plum" },
};

} // namespace

QString rawValue(SelectOptionColorID color) { return QString::fromUtf16(kColorRows[static_cast<int>(color)].raw); }

std::optional<SelectOptionColorID> selectOptionColorIDFromRawValue(QStringView raw)
{
    for (SelectOptionColorID color : allSelectOptionColorIDs()) {
        if (raw == QStringView(kColorRows[static_cast<int>(color)].raw))
            return color;
    }
    return std::nullopt;
}

QString title(SelectOptionColorID color) { return QString::fromUtf16(kColorRows[static_cast<int>(color)].title); }

const QList<SelectOptionColorID>& allSelectOptionColorIDs()
{
    static const QList<SelectOptionColorID> all = {
        SelectOptionColorID::gray,
        SelectOptionColorID::peach,
        SelectOptionColorID::yellow,
        SelectOptionColorID::blue,
        SelectOptionColorID::green,
        SelectOptionColorID::coral,
        SelectOptionColorID::plum,
    };
    return all;
}

QJsonValue selectOptionColorIDToJson(SelectOptionColorID color) { return rawValue(color); }

SelectOptionColorID selectOptionColorIDFromJson(const QJsonValue& json)
{
    const QString raw = WorkbookJsonFields::toString(json, QStringLiteral("colorID"));
    const auto color = selectOptionColorIDFromRawValue(raw);
    // An unknown name leaves color empty, so the dereference below relies on fail throwing.
    if (!color)
        WorkbookJsonFields::fail(QStringLiteral("colorID: unknown value \"%1\"").arg(raw));
    return *color;
}

size_t qHash(SelectOptionColorID color, size_t seed) noexcept { return qHash(rawValue(color), seed); }

} // namespace zavovoz
