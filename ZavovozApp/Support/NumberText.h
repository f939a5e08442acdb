#pragma once
// Numbers as text, always in the C locale whatever the process locale is.

#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

class NumberText {
public:
    // The whole text as one C floating-point literal (sign, decimal or hexadecimal
    // form, exponent, inf and nan words). No leading white space; every character used.
    static std::optional<double> parseCLocale(QStringView text);
    // As parseCLocale, but only finite results.
    static std::optional<double> parseFinite(QStringView text);

    // printf "%.8g" in the C locale.
    static QString formatG8(double value);
    // Shortest text that reads back to the same double, with ".0" added to integral
    // values ("2.0"); "inf", "-inf" and "nan" for non-finite values.
    static QString shortestRoundTrip(double value);
    // Integral values with |v| <= 2^53 as plain integers, everything else as "%.8g".
    static QString formatDisplay(double value);

    // Integer conversions that clamp instead of overflowing.
    static qint64 saturatingAdd(qint64 a, qint64 b);
    static qint64 saturatingToInt64(double value);
};

} // namespace zavovoz
