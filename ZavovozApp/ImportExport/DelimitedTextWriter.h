#pragma once
// Rows of fields as CSV text. Pure, any thread.

#include "ImportExport/DelimitedTextParser.h"

#include <QString>

namespace zavovoz {

class DelimitedTextWriter {
public:
    // A field is quoted when it holds the separator, a double quote, LF or CR (inner
    // quotes doubled); rows are joined with LF, none after the last, no byte-order mark.
    static QString csvText(const DelimitedRows& rows, QChar separator);
};

} // namespace zavovoz
