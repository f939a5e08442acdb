/*
 * Joins fields and rows into one string, quoting a field only where a reader could otherwise take
 * its characters for structure.
 */
#include "ImportExport/DelimitedTextWriter.h"

namespace zavovoz {

namespace {

void appendField(QString& out, const QString& field, QChar separator)
{
    bool needsQuotes = false;
    for (QChar c : field) {
        if (c == separator || c == u'"' || c == u'\n' || c == u'\r') {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes) {
        out.append(field);
        return;
    }
    // Inner quotes are doubled while copying: a"b becomes "a""b".
    out.append(u'"');
    for (QChar c : field) {
        if (c == u'"')
            out.append(u'"');
        out.append(c);
    }
    out.append(u'"');
}

} // namespace

QString DelimitedTextWriter::csvText(const DelimitedRows& rows, QChar separator)
{
    QString out;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // The break goes before each row but the first, so an empty row between others still
        // leaves its line.
        if (r > 0)
            out.append(u'\n');
        const QStringList& row = rows[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                out.append(separator);
            appendField(out, row[c], separator);
        }
    }
    return out;
}

} // namespace zavovoz
