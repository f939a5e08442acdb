#include "ImportExport/TabSeparatedText.h"

namespace zavovoz {

namespace {

bool isLineEnd(QChar c) { return c == u'\n' || c == u'\r'; }

// Position after the closing quote of a quoted field that starts at `start` (the opening
// quote), or -1 when no closing quote stands before the delimiter, a line end or the end.
// `toTheEnd` tells that no closing quote came at all.
qsizetype closingQuoteEnd(const QString& text, qsizetype start, QChar delimiter, QString& field, bool& toTheEnd)
{
    field.clear();
    toTheEnd = false;
    qsizetype i = start + 1;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'"') {
            field.append(c);
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == u'"') {
            field.append(u'"');
            i += 2;
            continue;
        }
        const qsizetype after = i + 1;
        if (after == text.size() || text[after] == delimiter || isLineEnd(text[after]))
            return after;
        return -1;
    }
    toTheEnd = true;
    return -1;
}

enum class LastLine { kept, droppedWhenEmpty };

// Lines split at CR LF, CR and LF, and lines at the delimiter, empty fields kept. A field that
// opens with a double quote and closes with one before the delimiter, a line end or the end is
// read unquoted (inner quotes doubled, line ends and delimiters inside kept); any other quote is
// a character of its field.
DelimitedRows fieldRows(const QString& text, QChar delimiter, LastLine lastLine)
{
    DelimitedRows rows;
    QStringList row;
    QString quoted;
    qsizetype i = 0;
    const qsizetype size = text.size();
    // After one quoted field fails to close, later ones would rescan the same tail; the
    // rest of the text is then read literally, which keeps the scan linear.
    bool quotesUsable = true;
    while (true) {
        QString field;
        bool wasQuoted = false;
        if (quotesUsable && i < size && text[i] == u'"') {
            bool toTheEnd = false;
            const qsizetype end = closingQuoteEnd(text, i, delimiter, quoted, toTheEnd);
            if (end >= 0) {
                field = quoted;
                wasQuoted = true;
                i = end;
            } else {
                quotesUsable = false;
            }
        }
        if (!wasQuoted) {
            qsizetype j = i;
            while (j < size && text[j] != delimiter && !isLineEnd(text[j]))
                ++j;
            field = text.mid(i, j - i);
            i = j;
        }
        if (i >= size) {
            // As a file's last line: a line ending the text adds no empty row of its own.
            const bool emptyLastLine = row.isEmpty() && field.isEmpty() && !wasQuoted;
            if (lastLine == LastLine::kept || !emptyLastLine) {
                row.append(field);
                rows.append(row);
            }
            break;
        }
        row.append(field);
        if (text[i] == delimiter) {
            ++i;
            continue;
        }
        if (text[i] == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        ++i;
        rows.append(row);
        row.clear();
    }
    return rows;
}

bool holdsTab(const DelimitedRows& rows)
{
    for (const QStringList& row : rows) {
        if (row.size() > 1)
            return true;
        for (const QString& field : row) {
            if (field.contains(u'\t'))
                return true;
        }
    }
    return false;
}

} // namespace

QString TabSeparatedText::text(const DelimitedRows& rows)
{
    // Text with a tab pastes back split at its tabs; text without one (a column, a cell) as
    // delimited text, which would split a field at a comma or a semicolon. A field is quoted
    // where the reading its text meets would otherwise split it or take its quotes away; any
    // other quote (5" screen) stays as it reads.
    const bool tabbed = holdsTab(rows);
    QString out;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0)
            out.append(u'\n');
        const QStringList& row = rows[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                out.append(u'\t');
            QString field = row[c];
            bool quotes = field.startsWith(u'"') || field.contains(u'\n') || field.contains(u'\r')
                || field.contains(u'\t') || (!tabbed && (field.contains(u',') || field.contains(u';')));
            // An empty last cell of a column (or an empty cell alone) would be an empty last
            // line, which adds no row.
            if (!tabbed && r == rows.size() - 1 && field.isEmpty())
                quotes = true;
            if (quotes) {
                field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
                field = u'"' + field + u'"';
            }
            out.append(field);
        }
        if (!tabbed && row.isEmpty() && r == rows.size() - 1)
            out.append(QStringLiteral("\"\""));
    }
    return out;
}

DelimitedRows TabSeparatedText::rows(const QString& text)
{
    if (text.contains(u'\t'))
        return fieldRows(text, u'\t', LastLine::kept);
    return fieldRows(text, DelimitedTextParser::sniffDelimiter(text), LastLine::droppedWhenEmpty);
}

} // namespace zavovoz
