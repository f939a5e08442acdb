#include "Support/NumberText.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace zavovoz {

namespace {

// One C locale handle for the process; newlocale is thread-safe and the handle is never freed.
locale_t cLocale()
{
    static const locale_t handle = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return handle;
}

// Whether strtod could read the whole text: after an optional sign, a digit, a point, or the
// words "inf" and "nan" in any case (hexadecimal starts with a digit). Anything else is not a
// number, and telling it early spares the copy and the library call.
bool mayStartCLiteral(QStringView text)
{
    qsizetype i = 0;
    if (text[0] == u'+' || text[0] == u'-')
        i = 1;
    if (i >= text.size())
        return false;
    const char16_t c = text[i].unicode();
    if ((c >= u'0' && c <= u'9') || c == u'.')
        return true;
    const QStringView word = text.mid(i, 3);
    return word.compare(u"inf", Qt::CaseInsensitive) == 0 || word.compare(u"nan", Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<double> NumberText::parseCLocale(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    // strtod skips leading white space; the reader must not.
    const char16_t first = text[0].unicode();
    if (first == u' ' || (first >= 0x09 && first <= 0x0D))
        return std::nullopt;
    // Plain decimals of up to 15 digits are by far the most read: their digits and the
    // power of ten are exact doubles, so one division rounds exactly as strtod does.
    qint64 digits = 0;
    int digitCount = 0;
    int fractionDigits = -1;
    bool plain = true;
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        // Any non-ASCII character cannot be part of a C literal.
        if (unit >= 0x80 || unit == 0)
            return std::nullopt;
        if (unit >= u'0' && unit <= u'9' && digitCount < 15) {
            digits = digits * 10 + (unit - u'0');
            ++digitCount;
            if (fractionDigits >= 0)
                ++fractionDigits;
        } else if (unit == u'.' && fractionDigits < 0) {
            fractionDigits = 0;
        } else {
            plain = false;
        }
    }
    if (plain && digitCount > 0) {
        static constexpr double powersOfTen[]
            = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15 };
        return double(digits) / powersOfTen[std::max(fractionDigits, 0)];
    }
    if (!mayStartCLiteral(text))
        return std::nullopt;
    // Short texts are copied to the stack: most that get here are words, read and rejected.
    char buffer[64];
    QByteArray heap;
    const char* bytes = buffer;
    if (text.size() < qsizetype(sizeof buffer)) {
        for (qsizetype i = 0; i < text.size(); ++i)
            buffer[i] = char(text[i].unicode());
        buffer[text.size()] = '\0';
    } else {
        heap = text.toLatin1();
        bytes = heap.constData();
    }
    char* end = nullptr;
    const double value = strtod_l(bytes, &end, cLocale());
    if (end != bytes + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> NumberText::parseFinite(QStringView text)
{
    const auto value = parseCLocale(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

QString NumberText::formatG8(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 8);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString NumberText::shortestRoundTrip(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    // Fixed notation for decimal exponents from -4 to 15, scientific outside, as the
    // round-trip description of a double is commonly written ("0.0001", "1e-05", "1e+16").
    char buffer[64];
    const auto scientific = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const QByteArray sci(buffer, scientific.ptr - buffer);
    const int exponent = sci.mid(sci.indexOf('e') + 1).toInt();
    if (exponent < -4 || exponent >= 16)
        return QString::fromLatin1(sci);
    const auto fixed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, fixed.ptr - buffer);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

QString NumberText::formatDisplay(double value)
{
    static constexpr double twoTo53 = 9007199254740992.0;
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) <= twoTo53) {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
        return QString::fromLatin1(buffer, result.ptr - buffer);
    }
    return formatG8(value);
}

qint64 NumberText::saturatingAdd(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return result;
}

qint64 NumberText::saturatingToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; anything at or above it saturates.
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

} // namespace zavovoz
