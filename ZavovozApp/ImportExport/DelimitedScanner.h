#pragma once
// Splits delimited text into rows of fields in one pass, handing each row on as it ends, so
// that a large file need not be held whole, nor its rows. The text may come in pieces: each
// piece but the last ends with a line feed, which no quote or line break straddles. It reads
// UTF-16 text (DelimitedScanner, rows of strings) or UTF-8 bytes (DelimitedByteScanner, rows of
// cell texts, a short ASCII field placed straight from its bytes): the quote, the delimiters and
// the line feed are ASCII, which no longer UTF-8 sequence holds, so both split alike. One
// object per text; any thread.

#include "Model/CellText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace zavovoz {

// A field is measured in UTF-16 code units whichever form it is read in.
struct DelimitedUtf16Fields {
    using View = QStringView;
    using Field = QString;
    using Row = QStringList;
    static qsizetype codeUnits(View text) { return text.size(); }
    static void take(Row& row, View text) { row.emplaceBack(text.data(), text.size()); }
    static void take(Row& row, Field&& field) { row.append(std::move(field)); }
};

struct DelimitedUtf8Fields {
    using View = QByteArrayView;
    using Field = QByteArray;
    using Row = QList<CellText>;
    static qsizetype codeUnits(View utf8);
    static void take(Row& row, View utf8) { row.append(CellText::fromUtf8(utf8)); }
    static void take(Row& row, const Field& field) { row.append(CellText::fromUtf8(field)); }
};

template <typename Fields> class BasicDelimitedScanner {
public:
    using View = typename Fields::View;
    using Row = typename Fields::Row;
    // Hears each row as it ends; it may take the row's fields (the scanner reuses the list).
    using RowSink = std::function<void(Row& row)>;
    // Hears, every rowsPerReport rows, the rows done so far; it may throw to stop the scan.
    using RowReport = std::function<void(qint64 rows)>;
    static constexpr qint64 rowsPerReport = 4096;

    // Under `limited` it throws SpreadsheetFileError as soon as the rows so far would make a
    // table past ImportSizeLimits, or a field would pass the longest cell text; a field is
    // measured before it is copied, so a text of one enormous field stops at once.
    BasicDelimitedScanner(QChar delimiter, bool limited, RowSink sink, RowReport report = {});

    // The next piece of the text, its line endings already made line feeds.
    void feed(View piece);
    // Ends the last row; `endsWithDelimiter` says the text ended with the delimiter, which
    // ends a last, empty field.
    void finish(bool endsWithDelimiter);
    qint64 rowCount() const { return m_rowCount; }
    // How far into the piece being fed the scan is, in its units (characters or bytes).
    qsizetype position() const { return m_position; }

private:
    void readQuoted();
    void readUnquoted();
    void append(qsizetype length);
    void checkLength(View more) const;
    void checkFields() const;
    void endField();
    void endRow();

    const char16_t m_delimiter;
    const bool m_limited;
    const RowSink m_sink;
    const RowReport m_report;
    View m_piece;
    qsizetype m_position = 0;
    Row m_row;
    typename Fields::Field m_field;
    bool m_inQuotes = false;
    qsizetype m_rowWidth = 0;
    qint64 m_rowCount = 0;
};

extern template class BasicDelimitedScanner<DelimitedUtf16Fields>;
extern template class BasicDelimitedScanner<DelimitedUtf8Fields>;

using DelimitedScanner = BasicDelimitedScanner<DelimitedUtf16Fields>;
using DelimitedByteScanner = BasicDelimitedScanner<DelimitedUtf8Fields>;

} // namespace zavovoz
