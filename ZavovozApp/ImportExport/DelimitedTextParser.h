#pragma once
// Comma-, semicolon- or tab-separated text into rows of fields, and rows into a one-table
// workbook with inferred column types. Pure functions of their arguments, any thread.

#include "ImportExport/DelimitedScanner.h"
#include "Model/Cell.h"
#include "Model/SheetColumnType.h"
#include "Model/Workbook.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

#include <optional>

namespace zavovoz {

// Rows may differ in length; nothing pads them.
using DelimitedRows = QList<QStringList>;

class DelimitedTextParser {
public:
    static constexpr qsizetype sniffWindow = 4096;
    static constexpr qsizetype inferenceSampleSize = 50;
    static constexpr int rowCountFloor = 32;
    static constexpr int rowSlack = 20;

    enum class Limits { none, import };
    // Hears, every few thousand rows, how many rows are done and out of how many (characters
    // for the parse, rows for the table). It runs on the caller's thread and may throw to stop
    // the work; the exception passes out unchanged.
    using RowListener = std::function<void(qint64 rowsDone, qint64 done, qint64 total)>;
    static constexpr qint64 rowsPerReport = DelimitedScanner::rowsPerReport;

    // Rows of the text; the delimiter is sniffed among ",", ";" and tab when absent. Under
    // the import limits it throws SpreadsheetFileError tableTooLarge as soon as the rows
    // read so far would make a table past ImportSizeLimits.
    static DelimitedRows parse(const QString& text, std::optional<QChar> delimiter = std::nullopt,
        Limits limits = Limits::none, const RowListener& onRows = {});
    // The candidate with most occurrences in the first 4096 characters; ties keep the earlier.
    static QChar sniffDelimiter(QStringView text);
    // The same over the characters of UTF-8 bytes.
    static QChar sniffDelimiter(QByteArrayView utf8);
    // The text with its line breaks ("\r\n" and a lone "\r") made line feeds.
    static QString withLineFeeds(QString text);
    static QByteArray withLineFeeds(QByteArray utf8);

    // A workbook with exactly one table built from the rows; throws SpreadsheetFileError
    // tableTooLarge for a table past ImportSizeLimits.
    static Workbook makeTable(const DelimitedRows& rows, const QString& workbookName, const RowListener& onRows = {});
    // Column types (1-based) of rows whose first row is a header row; absent means text.
    static QMap<qint64, SheetColumnType> inferColumnTypes(const DelimitedRows& rows);
    // A date under one of the fixed patterns or the internet date-time form.
    static std::optional<QDate> parseDate(const QString& text);

    // The number reading of imports: the whole text a finite C-locale number, without
    // leading white space ("nan" and "inf" words stay text).
    static bool readsAsNumber(QStringView text);
    // The text without white space and line breaks at both ends, as a view.
    static QStringView trimmedView(QStringView text);
    // A cell holding the text as entered, typed as a cell's text is, except that
    // non-finite number words stay text.
    static Cell importedCell(const QString& text);
    static Cell importedCell(const CellText& text);
};

} // namespace zavovoz
