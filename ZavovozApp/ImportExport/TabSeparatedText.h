#pragma once
// The plain-text form of a block of cells on the clipboard. Pure, any thread.

#include "ImportExport/DelimitedTextParser.h"

#include <QString>

namespace zavovoz {

class TabSeparatedText {
public:
    // Fields joined with tabs, rows with LF, none after the last. A field is quoted (inner
    // quotes doubled) where rows() would read it differently: one that opens with a
    // quote or holds a tab or a line break, and, in a text without a tab (a column, one cell),
    // one that holds a comma or a semicolon, and an empty last cell. Any other
    // quote (5" screen) stays as it is, so rows() gives the rows back exactly.
    static QString text(const DelimitedRows& rows);
    // Text with a tab: lines split at LF, CR LF and CR (empty pieces kept), lines at tabs.
    // Text without a tab: the same at the delimiter sniffed among comma, semicolon and tab, a
    // line ending the text adding no row. In both a field that opens with a double quote and
    // closes with one before its delimiter, a line end or the end is unquoted; any other quote
    // stays in its field.
    static DelimitedRows rows(const QString& text);
};

} // namespace zavovoz
