#include "Grid/GridCellText.h"

#include "Model/CellValueParser.h"
#include "Support/TextServices.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>

namespace zavovoz {

namespace {

// Reads a text one user-perceived character at a time while analysing only a window of it
// that doubles as it is used up, so that a huge cell costs only what is read. A boundary at
// the end of a window that is not the end of the text is not trusted: the window grows first.
class GraphemeReader {
public:
    explicit GraphemeReader(QStringView text)
        : m_text(text)
    {
    }

    bool atEnd() const { return m_position >= m_text.size(); }

    // The next character; empty at the end.
    QStringView next()
    {
        if (atEnd())
            return {};
        // Between two ASCII characters there is always a boundary, but for CR LF.
        const char16_t c = m_text[m_position].unicode();
        if (c < 0x80) {
            const bool last = m_position + 1 == m_text.size();
            const char16_t d = last ? 0 : m_text[m_position + 1].unicode();
            if (last || (d < 0x80 && !(c == u'\r' && d == u'\n')))
                return m_text.sliced(m_position++, 1);
        }
        for (;;) {
            if (m_position >= m_windowEnd)
                analyse(1024);
            m_finder.setPosition(m_position - m_windowStart);
            const qsizetype boundary = m_finder.toNextBoundary();
            const qsizetype end = boundary < 0 ? m_windowEnd : m_windowStart + boundary;
            if (end < m_windowEnd || m_windowEnd == m_text.size()) {
                const QStringView cluster = m_text.sliced(m_position, end - m_position);
                m_position = end;
                return cluster;
            }
            // The character runs past the window: read it again from its start in a larger one.
            analyse(2 * (m_windowEnd - m_windowStart));
        }
    }

private:
    void analyse(qsizetype length)
    {
        m_windowStart = m_position;
        m_windowEnd = std::min(m_text.size(), m_position + length);
        m_finder = QTextBoundaryFinder(QTextBoundaryFinder::Grapheme,
            reinterpret_cast<const QChar*>(m_text.utf16()) + m_windowStart, m_windowEnd - m_windowStart);
    }

    QStringView m_text;
    qsizetype m_position = 0;
    qsizetype m_windowStart = 0;
    qsizetype m_windowEnd = 0;
    QTextBoundaryFinder m_finder;
};

bool isWhiteSpace(QStringView cluster)
{
    return !cluster.isEmpty() && TextServices::isTrimmable(cluster.front().unicode());
}

bool isLineBreak(char16_t c)
{
    switch (c) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

const QString ellipsis = QStringLiteral("...");

} // namespace

QString GridCellText::singleLinePreview(QStringView text)
{
    const qsizetype limit = maximumDrawnCellPreviewCharacters;
    // "\r\n" and a lone "\r" are line breaks like any other, so splitting at every break
    // character (and dropping the empty piece between "\r" and "\n") unifies them.
    QString joined;
    qsizetype start = 0;
    // `counted` characters of `joined` end at `confirmedEnd`.
    qsizetype counted = 0;
    qsizetype confirmedEnd = 0;
    bool overLimit = false;
    for (qsizetype i = 0; i <= text.size() && !overLimit; ++i) {
        if (i < text.size() && !isLineBreak(text[i].unicode()))
            continue;
        QStringView piece = TextServices::trimmedView(text.sliced(start, i - start));
        start = i + 1;
        if (piece.isEmpty())
            continue;
        // More than the limit of one long line is never shown: keep a bounded prefix of it.
        if (piece.size() > 4 * limit) {
            GraphemeReader prefix(piece);
            qsizetype units = 0;
            for (qsizetype n = 0; n <= limit && !prefix.atEnd(); ++n)
                units += prefix.next().size();
            piece = piece.first(units);
        }
        if (!joined.isEmpty())
            joined += u' ';
        joined += piece;
        if (joined.size() <= limit)
            continue;
        // Counting resumes at the last confirmed character: only the last one may still grow.
        GraphemeReader reader(QStringView(joined).sliced(confirmedEnd));
        qsizetype characters = counted;
        while (!reader.atEnd() && characters <= limit) {
            const qsizetype length = reader.next().size();
            ++characters;
            if (!reader.atEnd()) {
                confirmedEnd += length;
                counted = characters;
            }
        }
        overLimit = characters > limit;
    }
    if (!overLimit)
        return joined;
    GraphemeReader reader(joined);
    qsizetype end = 0;
    for (qsizetype n = 0; n < limit; ++n)
        end += reader.next().size();
    return joined.first(end) + ellipsis;
}

namespace {

// One value of a delimited preview as it is read: white space at its ends left out, inside it
// kept, and cut (shown with an ellipsis) once it is as long as a drawn token may be.
class PreviewValue {
public:
    bool isStarted() const { return m_started; }
    void addWhiteSpace(QStringView c)
    {
        if (!m_started)
            return;
        m_pending += c;
        if (++m_pendingCharacters > GridCellText::maximumDrawnTokenCharacters)
            dropPending();
    }
    void addCharacter(QStringView c)
    {
        m_started = true;
        if (m_characters >= GridCellText::maximumDrawnTokenCharacters) {
            dropPending();
            return;
        }
        m_text += m_pending;
        m_characters += m_pendingCharacters;
        m_pending.clear();
        m_pendingCharacters = 0;
        if (m_characters > GridCellText::maximumDrawnTokenCharacters - 1) {
            m_cut = true;
            return;
        }
        m_text += c;
        ++m_characters;
    }
    // The value as shown; `cut` when the reading stopped inside it.
    QString shown(bool cut = false) const { return cut || m_cut ? m_text + ellipsis : m_text; }

private:
    void dropPending()
    {
        m_pending.clear();
        m_pendingCharacters = 0;
        m_cut = true;
    }

    QString m_text;
    qsizetype m_characters = 0;
    QString m_pending;
    qsizetype m_pendingCharacters = 0;
    bool m_started = false;
    bool m_cut = false;
};

// The values a preview lists, up to its maximum, and the count of those it leaves out.
class PreviewList {
public:
    PreviewList(DelimitedPreview& preview, qsizetype maximumValues, GridCellText::Duplicates duplicates)
        : m_preview(preview)
        , m_maximumValues(maximumValues)
        , m_duplicates(duplicates)
    {
    }
    // Offers a finished value; false when the hidden count overflows.
    bool offer(const QString& value)
    {
        if (value.isEmpty())
            return true;
        if (m_duplicates == GridCellText::Duplicates::dropped) {
            const QString key = TextServices::folded(value);
            if (m_listedKeys.contains(key))
                return true;
            if (m_preview.values.size() < m_maximumValues)
                m_listedKeys.insert(key);
        }
        if (m_preview.values.size() < m_maximumValues) {
            m_preview.values.append(value);
            return true;
        }
        if (m_preview.hiddenCount >= GridCellText::maximumDelimitedHiddenCount)
            return false;
        ++m_preview.hiddenCount;
        return true;
    }

private:
    DelimitedPreview& m_preview;
    qsizetype m_maximumValues;
    GridCellText::Duplicates m_duplicates;
    QSet<QString> m_listedKeys;
};

} // namespace

DelimitedPreview GridCellText::delimitedPreview(QStringView text, qsizetype maximumValues, Duplicates duplicates)
{
    DelimitedPreview preview;
    if (maximumValues < 1) {
        preview.isTruncated = !text.isEmpty();
        return preview;
    }
    PreviewList list(preview, maximumValues, duplicates);
    PreviewValue value;
    GraphemeReader reader(text);
    qsizetype scanned = 0;
    while (!reader.atEnd()) {
        if (scanned == maximumDelimitedPreviewScanCharacters) {
            preview.isTruncated = true;
            if (value.isStarted())
                list.offer(value.shown(true));
            return preview;
        }
        const QStringView c = reader.next();
        ++scanned;
        if (c == u",") {
            const PreviewValue finished = std::exchange(value, PreviewValue());
            if (finished.isStarted() && !list.offer(finished.shown())) {
                preview.isTruncated = true;
                return preview;
            }
        } else if (isWhiteSpace(c)) {
            value.addWhiteSpace(c);
        } else {
            value.addCharacter(c);
        }
    }
    if (value.isStarted())
        list.offer(value.shown());
    return preview;
}

QList<QString> GridCellText::delimitedValues(QStringView text, qsizetype limit)
{
    return delimitedPreview(text, limit, Duplicates::kept).values;
}

QString GridCellText::countBadgeText(QStringView prefix, qint64 count, bool isTruncated)
{
    QString text = prefix.toString();
    if (count >= 1)
        return text + QString::number(count) + (isTruncated ? QStringLiteral("+") : QString());
    return text + (isTruncated ? ellipsis : QStringLiteral("0"));
}

QString GridCellText::normalizedBooleanToken(QStringView text)
{
    GraphemeReader reader(text);
    QString token;
    qsizetype tokenCharacters = 0;
    bool tokenEnded = false;
    for (qsizetype scanned = 0; scanned < maximumBooleanTokenCharacters && !reader.atEnd(); ++scanned) {
        const QStringView c = reader.next();
        if (isWhiteSpace(c)) {
            if (!token.isEmpty())
                tokenEnded = true;
            continue;
        }
        if (tokenEnded)
            return {};
        token += c;
        ++tokenCharacters;
    }
    if (!reader.atEnd() || tokenCharacters > maximumBooleanTokenCharacters)
        return {};
    return token.toLower();
}

std::optional<bool> GridCellText::booleanValue(QStringView text)
{
    // The grid's own normalisation, then the words every boolean cell reads.
    return CellValueParser::parseBool(normalizedBooleanToken(text));
}

} // namespace zavovoz
