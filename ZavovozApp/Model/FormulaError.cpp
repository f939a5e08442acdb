/*
 * Maps error kinds to their fixed texts and back. The text table, the Kind enum and allKinds()
 * must change together.
 */
#include "Model/FormulaError.h"

namespace zavovoz {

namespace {

// Indexed by the number of the Kind, so the order must match the enum: divideByZero is 2 and finds
// "#DIV/0".
constexpr const char16_t* kDisplayTexts[]
    = { u"#PARSE", u"#CIRC", u"#DIV/0", u"#UNSUPPORTED", u"#TYPE", u"#FIELD", u"#ROLLUP", u"#VALUE" };

} // namespace

FormulaError::FormulaError(Kind kind)
    : ZavovozError(displayText(kind))
    , m_kind(kind)
{
}

QString FormulaError::displayText(Kind kind) { return QString::fromUtf16(kDisplayTexts[static_cast<int>(kind)]); }

std::optional<FormulaError::Kind> FormulaError::kindFromDisplayText(QStringView text)
{
    // A kind missing from allKinds() would not match here, and its text would come back as parse.
    for (Kind kind : allKinds()) {
        if (text == QStringView(kDisplayTexts[static_cast<int>(kind)]))
            return kind;
    }
    // A stored error text from elsewhere ("#N/A", "#div/0") still reads as an error.
    if (text.startsWith(u'#'))
        return Kind::parse;
    return std::nullopt;
}

const QList<FormulaError::Kind>& FormulaError::allKinds()
{
    static const QList<Kind> all = { Kind::parse, Kind::circularReference, Kind::divideByZero, Kind::unsupported,
        Kind::invalidType, Kind::unknownField, Kind::invalidRollup, Kind::invalidArgument };
    return all;
}

} // namespace zavovoz
