#pragma once
// The plain-text form of a block of cells on the clipboard. Pure, any thread.

#include "ImportExport/DelimitedTextParser.h"

#include <QString>

namespace zavovoz {

class TabSeparatedText {
public:
    // Fields joined with tabs, rows with LF, none after the last. Tabs in a field become
    // spaces; a field holding a line break or a carriage return, or opening with a double
    // quote, is quoted (inner quotes doubled) so that it pastes back as one cell; other
    // quotes stay as they are.
    static QString text(const DelimitedRows& rows);
    // Text with a tab: lines split at LF (empty pieces kept), lines at tabs; a field that
    // opens with a double quote and closes with one before a tab or line end is unquoted,
    // any other quote stays in the field. Text without a tab: line ends made LF, then the
    // delimited parser, which finds the delimiter itself ("x,y" is two fields) and groups
    // quoted fields.
    static DelimitedRows rows(const QString& text);
};

} // namespace zavovoz
