#include "ImportExport/TabSeparatedText.h"

namespace zavovoz {

namespace {

bool isLineEnd(QChar c) { return c == u'\n' || c == u'\r'; }

// Position after the closing quote of a quoted field that starts at `start` (the opening
// quote), or -1 when no closing quote stands before a tab, a line end or the end.
qsizetype closingQuoteEnd(const QString& text, qsizetype start, QString& field)
{
    field.clear();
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
        if (after == text.size() || text[after] == u'\t' || isLineEnd(text[after]))
            return after;
        return -1;
    }
    return -1;
}

DelimitedRows tabRows(const QString& text)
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
        if (quotesUsable && i < size && text[i] == u'"') {
            const qsizetype end = closingQuoteEnd(text, i, quoted);
            if (end >= 0) {
                field = quoted;
                i = end;
            } else {
                quotesUsable = false;
            }
        }
        if (field.isNull()) {
            qsizetype j = i;
            while (j < size && text[j] != u'\t' && !isLineEnd(text[j]))
                ++j;
            field = text.mid(i, j - i);
            i = j;
        }
        row.append(field);
        if (i >= size) {
            rows.append(row);
            break;
        }
        if (text[i] == u'\t') {
            ++i;
            continue;
        }
        // CR LF, CR and LF each end a line.
        if (text[i] == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        ++i;
        rows.append(row);
        row.clear();
    }
    return rows;
}

} // namespace

QString TabSeparatedText::text(const DelimitedRows& rows)
{
    QString out;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0)
            out.append(u'\n');
        const QStringList& row = rows[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                out.append(u'\t');
            QString field = row[c];
            field.replace(u'\t', u' ');
            // A multi-line field is quoted so that it pastes back as one cell; so is one that
            // opens with a quote, which a paste would otherwise read as quoted. Any other quote
            // (5" screen) is plain text, as other programs copy it.
            if (field.contains(u'\n') || field.contains(u'\r') || field.startsWith(u'"')) {
                field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
                field = u'"' + field + u'"';
            }
            out.append(field);
        }
    }
    return out;
}

DelimitedRows TabSeparatedText::rows(const QString& text)
{
    if (text.contains(u'\t'))
        return tabRows(text);
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    return DelimitedTextParser::parse(normalized);
}

} // namespace zavovoz
