#include "Formula/FormulaReferenceAdjuster.h"

#include "Formula/GraphemeBoundaries.h"
#include "Model/CellAddress.h"
#include "Support/NumberText.h"

namespace zavovoz {

namespace {

QStringList charactersOf(const QString& text)
{
    const QList<qsizetype> offsets = GraphemeBoundaries::of(text);
    QStringList characters;
    characters.reserve(offsets.size() - 1);
    for (qsizetype i = 0; i + 1 < offsets.size(); ++i)
        characters.append(text.mid(offsets[i], offsets[i + 1] - offsets[i]));
    return characters;
}

char32_t firstOf(const QString& character) { return GraphemeBoundaries::codePointAt(character, 0); }

// A decimal integer of ASCII digits (leading zeros allowed); none beyond the 64-bit range.
std::optional<qint64> readRow(const QStringList& characters, qsizetype from, qsizetype to)
{
    qint64 value = 0;
    for (qsizetype i = from; i < to; ++i) {
        const QString& c = characters[i];
        if (c.size() != 1 || c[0] < u'0' || c[0] > u'9')
            return std::nullopt;
        const int digit = c[0].unicode() - u'0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

qint64 shifted(qint64 value, qint64 offset)
{
    const qint64 result = NumberText::saturatingAdd(value, offset);
    return result < 1 ? 1 : result;
}

} // namespace

const QSet<QString>& FormulaReferenceAdjuster::quoteCharacters()
{
    static const QSet<QString> quotes { QStringLiteral("\""), QString(QChar(0x201C)), QString(QChar(0x201D)) };
    return quotes;
}

bool FormulaReferenceAdjuster::consume(QStringView character, const QStringList& characters, qsizetype& position)
{
    if (position < characters.size() && characters[position] == character) {
        ++position;
        return true;
    }
    return false;
}

bool FormulaReferenceAdjuster::isReferenceBoundary(const QStringList& characters, qsizetype position)
{
    if (position >= characters.size())
        return true;
    const QString& c = characters[position];
    const char32_t code = firstOf(c);
    if (GraphemeBoundaries::isLetter(code) || GraphemeBoundaries::isNumeric(code))
        return false;
    return c != u"_" && c != u"." && c != u"$";
}

std::optional<FormulaReferenceAdjuster::Reference> FormulaReferenceAdjuster::readReference(
    const QStringList& characters, qsizetype position)
{
    if (position > 0 && !isReferenceBoundary(characters, position - 1))
        return std::nullopt;
    Reference reference;
    qsizetype i = position;
    reference.columnAbsolute = consume(u"$", characters, i);
    const qsizetype lettersStart = i;
    while (i < characters.size() && GraphemeBoundaries::isLetter(firstOf(characters[i])))
        ++i;
    const qsizetype letterCount = i - lettersStart;
    if (letterCount < 1 || letterCount > 3)
        return std::nullopt;
    // The letters are read as the formula reader reads them, upper-cased in full: a letter that
    // upper-cases to A to Z ("ſ" to "S") names that column there, and so it does here.
    const std::optional<qint64> column
        = CellAddress::columnNumber(characters.mid(lettersStart, letterCount).join(QString()));
    if (!column)
        return std::nullopt;
    reference.column = *column;
    reference.rowAbsolute = consume(u"$", characters, i);
    const qsizetype digitsStart = i;
    while (i < characters.size() && GraphemeBoundaries::isNumeric(firstOf(characters[i])))
        ++i;
    if (i == digitsStart)
        return std::nullopt;
    const std::optional<qint64> row = readRow(characters, digitsStart, i);
    if (!row || !isReferenceBoundary(characters, i))
        return std::nullopt;
    reference.row = *row;
    reference.end = i;
    return reference;
}

QString FormulaReferenceAdjuster::rewriteReferences(const QString& formula, const ReferenceRewriter& rewrite)
{
    const QStringList characters = charactersOf(formula);
    const QSet<QString>& quotes = quoteCharacters();
    QString output;
    output.reserve(formula.size() + 8);
    bool inQuotes = false;
    bool escaped = false;
    qsizetype i = 0;
    while (i < characters.size()) {
        const QString& c = characters[i];
        if (inQuotes) {
            output += c;
            if (escaped)
                escaped = false;
            else if (c == u"\\")
                escaped = true;
            else if (quotes.contains(c))
                inQuotes = false;
            ++i;
            continue;
        }
        if (quotes.contains(c)) {
            output += c;
            inQuotes = true;
            ++i;
            continue;
        }
        if (c == u"{") {
            while (i < characters.size()) {
                output += characters[i];
                if (characters[i++] == u"}")
                    break;
            }
            continue;
        }
        if (rewrite(characters, i, output))
            continue;
        output += c;
        ++i;
    }
    return output;
}

QString FormulaReferenceAdjuster::shiftReferences(const QString& formula, qint64 rowOffset, qint64 columnOffset)
{
    if (!formula.startsWith(u'=') || (rowOffset == 0 && columnOffset == 0))
        return formula;
    return rewriteReferences(formula, [&](const QStringList& characters, qsizetype& i, QString& output) {
        const std::optional<Reference> reference = readReference(characters, i);
        if (!reference)
            return false;
        const qint64 column = reference->columnAbsolute ? reference->column : shifted(reference->column, columnOffset);
        const qint64 row = reference->rowAbsolute ? reference->row : shifted(reference->row, rowOffset);
        if (reference->columnAbsolute)
            output += u'$';
        output += CellAddress::columnLetters(column);
        if (reference->rowAbsolute)
            output += u'$';
        output += QString::number(row);
        i = reference->end;
        return true;
    });
}

} // namespace zavovoz
