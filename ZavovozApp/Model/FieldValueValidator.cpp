/*
 * Judges number input at two moments: while it is being typed, and when it is to be stored. The
 * typing check accepts finished numbers through NumberText and leaves the rest to the partial
 * check; the storing check accepts finished numbers only.
 */
#include "Model/FieldValueValidator.h"

#include "Support/NumberText.h"
#include "Support/TextServices.h"

namespace zavovoz {

bool FieldValueValidator::isAcceptableNumberInput(QStringView text)
{
    if (text.isEmpty())
        return true;
    static constexpr QStringView allowed = u"0123456789.+-eE";
    for (QChar c : text) {
        if (!allowed.contains(c))
            return false;
    }
    if (NumberText::parseFinite(text))
        return true;
    return isPartialNumberInput(text);
}

bool FieldValueValidator::isPartialNumberInput(QStringView text)
{
    QStringView rest = text;
    if (!rest.isEmpty() && (rest[0] == u'+' || rest[0] == u'-'))
        rest = rest.mid(1);
    // The sign is already gone, so "-", "." and "-." all pass, as does empty text.
    if (rest.isEmpty() || rest == u".")
        return true;
    if (rest.count(u'e') + rest.count(u'E') != 1)
        return false;
    qsizetype letter = rest.indexOf(u'e');
    if (letter < 0)
        letter = rest.indexOf(u'E');
    const QStringView mantissa = rest.left(letter);
    // For "-1.5E+" the rest is "1.5E+", the mantissa "1.5" and the exponent "+", which passes.
    // "1e5" has the exponent "5" and fails, being finished.
    const QStringView exponent = rest.mid(letter + 1);

    // Numeric characters of any script count here; the acceptable-input check has already
    // limited its own text to ASCII.
    qsizetype numerals = 0;
    qsizetype points = 0;
    for (const char32_t c : mantissa.toUcs4()) {
        if (c == U'.')
            ++points;
        else if (QChar::isNumber(c))
            ++numerals;
        else
            return false;
    }
    if (numerals == 0 || points > 1)
        return false;
    return exponent.isEmpty() || exponent == u"+" || exponent == u"-";
}

std::optional<QString> FieldValueValidator::normalizedNumberText(QStringView text)
{
    const QString trimmed = TextServices::trimmed(text);
    // Blank input gives an empty string, which callers must tell apart from none, the answer for
    // text that is not a number.
    if (trimmed.isEmpty())
        return QString();
    if (NumberText::parseFinite(trimmed))
        return trimmed;
    return std::nullopt;
}

} // namespace zavovoz
