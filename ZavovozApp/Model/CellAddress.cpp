/*
 * Maps between table positions, counted from 1, and references such as "AB12", and stores
 * positions as JSON. Parsing trims the text, splits it into a leading run of letters and the rest,
 * and passes these to columnNumber and decimalInteger; a failure in either gives no address. The
 * constructor raises smaller numbers to 1, whereas unclamped and, through it, fromJson keep them
 * as they are.
 */
#include "Model/CellAddress.h"

#include "Model/WorkbookJsonFields.h"
#include "Support/TextServices.h"

#include <QHashFunctions>
#include <algorithm>
#include <limits>

namespace zavovoz {

namespace {

constexpr qint64 kMaxInt64 = std::numeric_limits<qint64>::max();

// Optional single sign, then ASCII digits only, within the signed 64-bit range.
std::optional<qint64> decimalInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    // Catches an empty text as well as a lone sign.
    if (i == text.size())
        return std::nullopt;
    // Accumulate negatively so that the most negative value fits too.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // "305" builds -3, -30 - 0 = -30, then -305. The builtins return true on overflow, which
        // ends the parse instead of wrapping.
        if (__builtin_mul_overflow(value, qint64(10), &value)
            || __builtin_sub_overflow(value, qint64(c - u'0'), &value))
            return std::nullopt;
    }
    if (negative)
        return value;
    // The most negative value has no positive counterpart, so 9223372036854775808 is refused,
    // while the same digits after a minus sign were returned above.
    if (value == std::numeric_limits<qint64>::min())
        return std::nullopt;
    return -value;
}

} // namespace

CellAddress::CellAddress(qint64 row, qint64 column)
    : row(std::max<qint64>(row, 1))
    , column(std::max<qint64>(column, 1))
{
}

// Assigns the members directly, since the constructor would lift a 0 to 1.
CellAddress CellAddress::unclamped(qint64 row, qint64 column)
{
    CellAddress address;
    address.row = row;
    address.column = column;
    return address;
}

QString CellAddress::a1Reference() const { return columnLetters(column) + QString::number(row); }

QList<QList<CellAddress>> CellAddress::rectangle(qint64 top, qint64 left, qint64 height, qint64 width)
{
    QList<QList<CellAddress>> rows;
    // Must precede reserve, which is then given positive sizes only.
    if (height < 1 || width < 1)
        return rows;
    rows.reserve(height);
    // One inner list per table row: top 2, left 3, height 2, width 2 gives C2, D2 and then C3, D3.
    for (qint64 i = 0; i < height; ++i) {
        QList<CellAddress> line;
        line.reserve(width);
        for (qint64 j = 0; j < width; ++j)
            line.append(CellAddress(top + i, left + j));
        rows.append(line);
    }
    return rows;
}

QString CellAddress::columnLetters(qint64 column)
{
    // Bijective base 26: there is no zero digit, so each step takes one off before dividing.
    qint64 n = std::max<qint64>(column, 1);
    QString letters;
    while (true) {
        // The last letter comes out first, hence prepend. For 28, 27 % 26 = 1 gives B, then 27 /
        // 26 = 1 remains and gives A, so "AB"; 26 stops after one step as Z.
        letters.prepend(QChar(u'A' + char16_t((n - 1) % 26)));
        if (n <= 26)
            break;
        n = (n - 1) / 26;
    }
    return letters;
}

std::optional<qint64> CellAddress::columnNumber(QStringView letters)
{
    qint64 value = 0;
    // Shifts the value by one place and adds the letter, with A as 1 (code 65 less 64): "AB" is 1
    // * 26 + 2 = 28. A false result, for a character outside A to Z or an overflow, must end the
    // parse, as value may then be half updated.
    const auto add = [&value](char32_t upper) {
        return upper >= U'A' && upper <= U'Z' && !__builtin_mul_overflow(value, qint64(26), &value)
            && !__builtin_add_overflow(value, qint64(upper - 64), &value);
    };
    // Formulas are read by the million: plain ASCII letters are upper-cased one by one, and
    // only other text pays for the full upper-casing.
    if (std::all_of(letters.begin(), letters.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        for (const QChar c : letters) {
            const char16_t unit = c.unicode();
            if (!add(unit >= u'a' && unit <= u'z' ? unit - (u'a' - u'A') : unit))
                return std::nullopt;
        }
    } else {
        // Works on whole code points, so a character made of a surrogate pair reaches add as one
        // value.
        for (const char32_t scalar : letters.toString().toUpper().toUcs4()) {
            if (!add(scalar))
                return std::nullopt;
        }
    }
    // Empty letters skip the loop and leave 0, which is no column.
    if (value <= 0)
        return std::nullopt;
    return value;
}

std::optional<CellAddress> CellAddress::fromA1Reference(QStringView text)
{
    QStringView trimmed = text;
    while (!trimmed.isEmpty() && TextServices::isTrimmable(trimmed.front().unicode()))
        trimmed = trimmed.mid(1);
    while (!trimmed.isEmpty() && TextServices::isTrimmable(trimmed.back().unicode()))
        trimmed.chop(1);
    // The letter part is the run of alphabetic characters of any script, so that "ÄB1" fails
    // on its letters rather than being read as something else.
    qsizetype split = 0;
    while (split < trimmed.size()) {
        char32_t scalar = trimmed[split].unicode();
        qsizetype width = 1;
        // Reads a surrogate pair as one character, so that it is judged whole and the split never
        // falls inside it.
        if (QChar::isHighSurrogate(scalar) && split + 1 < trimmed.size() && trimmed[split + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(trimmed[split], trimmed[split + 1]);
            width = 2;
        }
        if (!QChar::isLetter(scalar))
            break;
        split += width;
    }
    const QStringView letters = trimmed.left(split);
    const QStringView digits = trimmed.mid(split);
    // Both parts are needed: neither "A" nor "12" alone is a reference.
    if (letters.isEmpty() || digits.isEmpty())
        return std::nullopt;
    const auto column = columnNumber(letters);
    if (!column)
        return std::nullopt;
    const auto row = decimalInteger(digits);
    // A sign gets through decimalInteger, so "A-5" arrives as -5 and is refused here along with
    // "A0".
    if (!row || *row < 1)
        return std::nullopt;
    return CellAddress(*row, *column);
}

QJsonObject CellAddress::toJson() const
{
    return QJsonObject { { QStringLiteral("row"), row }, { QStringLiteral("column"), column } };
}

CellAddress CellAddress::fromJson(const QJsonValue& json)
{
    const QJsonObject object = WorkbookJsonFields::toObject(json, QStringLiteral("CellAddress"));
    const qint64 row
        = WorkbookJsonFields::toInteger(WorkbookJsonFields::required(object, "row"), QStringLiteral("row"));
    const qint64 column
        = WorkbookJsonFields::toInteger(WorkbookJsonFields::required(object, "column"), QStringLiteral("column"));
    // Stored numbers below 1 come back unchanged, so callers cannot count on a position inside the
    // table.
    return unclamped(row, column);
}

size_t qHash(const CellAddress& address, size_t seed) noexcept { return qHashMulti(seed, address.row, address.column); }

} // namespace zavovoz
