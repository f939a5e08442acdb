#pragma once
// The HTML form of a block of cells on the clipboard: the table this program writes, and the
// cell texts of a table that spreadsheet programs and browsers put there. Pure, any thread.

#include "ImportExport/DelimitedTextParser.h"

#include <QString>
#include <optional>

namespace zavovoz {

class HtmlTableText {
public:
    // A UTF-8 document holding one table, a row per row and a cell per text, escaped, line
    // feeds as <br> and carriage returns as references. The table keeps its white space
    // (pre-wrap), so reading it back gives the texts exactly.
    static QString html(const DelimitedRows& rows);
    // The cell texts of the first table, row by row: entities decoded, <br> and the ends of
    // blocks inside a cell as line feeds, white space collapsed as a browser shows it unless
    // the table or the cell keeps it (white-space: pre...). A cell spanning columns or rows
    // fills the places it covers with empty texts. None when the text holds no table row.
    // Throws SpreadsheetFileError tableTooLarge as soon as the places read so far make a
    // table past ImportSizeLimits or the spans have filled more than maximumSpannedPlaces.
    static std::optional<DelimitedRows> rows(const QString& html);

    // The most columns or rows one cell may span; larger spans count as this many.
    static constexpr int maximumSpan = 1000;
    // The most empty places all spans of a table may fill together: one merged block of a
    // thousand by a thousand cells, where a table written out cell by cell needs markup for
    // every place it holds.
    static constexpr qsizetype maximumSpannedPlaces = 1'000'000;
};

} // namespace zavovoz
