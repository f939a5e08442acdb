#pragma once
// Splits delimited text into rows of fields in one pass, handing each row on as it ends, so
// that a large file need not be held whole, nor its rows. The text may come in pieces: each
// piece but the last ends with a line feed, which no quote or line break straddles. One object
// per text; any thread.

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace zavovoz {

class DelimitedScanner {
public:
    // Hears each row as it ends; it may take the row's fields (the scanner reuses the list).
    using RowSink = std::function<void(QStringList& row)>;
    // Hears, every rowsPerReport rows, the rows done so far; it may throw to stop the scan.
    using RowReport = std::function<void(qint64 rows)>;
    static constexpr qint64 rowsPerReport = 4096;

    // Under `limited` it throws SpreadsheetFileError as soon as the rows so far would make a
    // table past ImportSizeLimits, or a field would pass the longest cell text; a field is
    // measured before it is copied, so a text of one enormous field stops at once.
    DelimitedScanner(QChar delimiter, bool limited, RowSink sink, RowReport report = {});

    // The next piece of the text, its line endings already made line feeds.
    void feed(QStringView piece);
    // Ends the last row; `endsWithDelimiter` says the text ended with the delimiter, which
    // ends a last, empty field.
    void finish(bool endsWithDelimiter);
    qint64 rowCount() const { return m_rowCount; }
    // How far into the piece being fed the scan is, in characters.
    qsizetype position() const { return m_position; }

private:
    void readQuoted();
    void readUnquoted();
    void append(qsizetype length);
    void checkLength(qsizetype length) const;
    void checkFields() const;
    void endField();
    void endRow();

    const char16_t m_delimiter;
    const bool m_limited;
    const RowSink m_sink;
    const RowReport m_report;
    QStringView m_piece;
    qsizetype m_position = 0;
    QStringList m_row;
    QString m_field;
    bool m_inQuotes = false;
    qsizetype m_rowWidth = 0;
    qint64 m_rowCount = 0;
};

} // namespace zavovoz
