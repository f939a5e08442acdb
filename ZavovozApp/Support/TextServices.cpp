#include "Support/TextServices.h"

#include <QTextBoundaryFinder>

namespace zavovoz {

bool TextServices::isTrimmable(char16_t c)
{
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

QString TextServices::trimmed(QStringView text) { return trimmedView(text).toString(); }

QStringView TextServices::trimmedView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text[begin].unicode()))
        ++begin;
    while (end > begin && isTrimmable(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin);
}

bool TextServices::isBlank(QStringView text)
{
    for (QChar c : text) {
        if (!isTrimmable(c.unicode()))
            return false;
    }
    return true;
}

QString TextServices::folded(QStringView text)
{
    // Fast path: plain ASCII needs only case folding.
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toString().toCaseFolded();

    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed[i];
        if (c.isHighSurrogate() && i + 1 < decomposed.size()) {
            const char32_t code = QChar::surrogateToUcs4(c, decomposed[i + 1]);
            if (QChar::category(code) != QChar::Mark_NonSpacing) {
                stripped.append(c);
                stripped.append(decomposed[i + 1]);
            }
            ++i;
            continue;
        }
        if (c.category() != QChar::Mark_NonSpacing)
            stripped.append(c);
    }
    // Recompose so that folded keys of canonically equal texts are equal strings.
    return stripped.toCaseFolded().normalized(QString::NormalizationForm_C);
}

QStringList TextServices::graphemes(QStringView text)
{
    QStringList result;
    if (text.isEmpty())
        return result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.toString());
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        result.append(text.mid(start, end - start).toString());
        start = end;
    }
    return result;
}

qsizetype TextServices::graphemeCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.toString());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

namespace {

bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// Compares two runs of decimal digits by numeric value without converting them, so runs of
// any length compare correctly.
int compareDigitRuns(QStringView a, QStringView b)
{
    qsizetype ia = 0;
    qsizetype ib = 0;
    while (ia < a.size() - 1 && a[ia] == u'0')
        ++ia;
    while (ib < b.size() - 1 && b[ib] == u'0')
        ++ib;
    const qsizetype lengthA = a.size() - ia;
    const qsizetype lengthB = b.size() - ib;
    if (lengthA != lengthB)
        return lengthA < lengthB ? -1 : 1;
    for (; ia < a.size(); ++ia, ++ib) {
        if (a[ia] != b[ib])
            return a[ia] < b[ib] ? -1 : 1;
    }
    return 0;
}

} // namespace

int TextServices::naturalCompare(QStringView left, QStringView right)
{
    const QString a = folded(left);
    const QString b = folded(right);
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && isAsciiDigit(a[endA]))
                ++endA;
            while (endB < b.size() && isAsciiDigit(b[endB]))
                ++endB;
            const int runOrder = compareDigitRuns(QStringView(a).mid(i, endA - i), QStringView(b).mid(j, endB - j));
            if (runOrder != 0)
                return runOrder;
            i = endA;
            j = endB;
            continue;
        }
        // Code point order: compare whole code points so that surrogate pairs sort after the BMP.
        const char32_t ca
            = (a[i].isHighSurrogate() && i + 1 < a.size()) ? QChar::surrogateToUcs4(a[i], a[i + 1]) : a[i].unicode();
        const char32_t cb
            = (b[j].isHighSurrogate() && j + 1 < b.size()) ? QChar::surrogateToUcs4(b[j], b[j + 1]) : b[j].unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        i += ca > 0xFFFF ? 2 : 1;
        j += cb > 0xFFFF ? 2 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace zavovoz
