/*
 * Writes rows of text as an HTML table and reads the first table of an HTML text back into rows.
 * Reading is one forward pass: text goes to the open cell, and tags open and close cells and rows,
 * so missing end tags are tolerated. A nested table adds its text to the cell around it. Column
 * and row spans become empty places, so later cells keep their column, and a size check throws as
 * soon as the table grows past its limits.
 */
#include "ImportExport/HtmlTableText.h"

#include "ImportExport/ImportSizeLimits.h"
#include "ImportExport/SpreadsheetFileError.h"

#include <QHash>
#include <QMap>

#include <algorithm>

namespace zavovoz {

namespace {

// Narrower than QChar::isSpace(), which also accepts U+00A0: a no-break space must survive
// collapsing.
bool isHtmlSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

// Elements whose end (and start) breaks the line of the text around them inside a cell.
bool isBlockElement(const QString& name)
{
    static const QStringList blocks { QStringLiteral("p"), QStringLiteral("div"), QStringLiteral("li"),
        QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
        QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("pre"),
        QStringLiteral("blockquote"), QStringLiteral("table"), QStringLiteral("tr") };
    return blocks.contains(name);
}

// One pass, so decoded text is not decoded again: "&amp;lt;" gives "&lt;". A reference that can't
// be read stays as written.
QString decodeEntities(QStringView text)
{
    static const QHash<QString, QChar> named { { QStringLiteral("amp"), u'&' }, { QStringLiteral("lt"), u'<' },
        { QStringLiteral("gt"), u'>' }, { QStringLiteral("quot"), u'"' }, { QStringLiteral("apos"), u'\'' },
        { QStringLiteral("nbsp"), QChar(0x00A0) } };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out.append(text[i]);
            continue;
        }
        // The name or number between "&" and ";" may have up to 11 characters. The limit keeps a
        // lone "&" from pairing with a semicolon much later in the text.
        const qsizetype end = text.indexOf(u';', i + 1);
        // Entity names are short; a lone "&" stays as written.
        if (end < 0 || end - i > 12) {
            out.append(text[i]);
            continue;
        }
        const QStringView body = text.mid(i + 1, end - i - 1);
        bool read = false;
        if (body.startsWith(u'#') && body.size() > 1) {
            const bool hex = body[1] == u'x' || body[1] == u'X';
            const uint code = body.mid(hex ? 2 : 1).toUInt(&read, hex ? 16 : 10);
            // Zero, surrogates and values past U+10FFFF are refused because they are not
            // characters to write. A code above U+FFFF becomes two QChars: "&#x1F600;" appends a
            // surrogate pair.
            if (read && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
                out.append(QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1));
            else
                read = false;
        } else if (const auto found = named.constFind(body.toString().toLower()); found != named.cend()) {
            out.append(*found);
            read = true;
        }
        // On success the loop goes on after the ";". Otherwise just the "&" is copied and the
        // following characters are read as ordinary text.
        if (read)
            i = end;
        else
            out.append(text[i]);
    }
    return out;
}

struct Tag {
    QString name; // lower case
    bool closing = false;
    QHash<QString, QString> attributes; // names lower case, values decoded
};

// Reads the tag that opens at `start` ("<"); `end` becomes the position after its ">".
Tag readTag(const QString& html, qsizetype start, qsizetype& end)
{
    Tag tag;
    qsizetype i = start + 1;
    const qsizetype size = html.size();
    if (i < size && html[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < size && (html[i].isLetterOrNumber() || html[i] == u'-' || html[i] == u':'))
        ++i;
    tag.name = html.mid(nameStart, i - nameStart).toLower();
    // Quoted values are consumed whole inside this loop, so a ">" within quotes does not end the
    // tag.
    while (i < size && html[i] != u'>') {
        if (isHtmlSpace(html[i]) || html[i] == u'/') {
            ++i;
            continue;
        }
        const qsizetype attributeStart = i;
        while (i < size && !isHtmlSpace(html[i]) && html[i] != u'=' && html[i] != u'>' && html[i] != u'/')
            ++i;
        const QString name = html.mid(attributeStart, i - attributeStart).toLower();
        while (i < size && isHtmlSpace(html[i]))
            ++i;
        QString value;
        if (i < size && html[i] == u'=') {
            ++i;
            while (i < size && isHtmlSpace(html[i]))
                ++i;
            if (i < size && (html[i] == u'"' || html[i] == u'\'')) {
                const QChar quote = html[i];
                const qsizetype close = html.indexOf(quote, i + 1);
                // A quote that is never closed takes the rest of the text as its value, and the
                // tag then ends at the end of the input.
                const qsizetype stop = close < 0 ? size : close;
                value = html.mid(i + 1, stop - i - 1);
                i = close < 0 ? size : close + 1;
            } else {
                // An unquoted value may contain "/", so a path stays in one piece; white space or
                // ">" ends it.
                const qsizetype valueStart = i;
                while (i < size && !isHtmlSpace(html[i]) && html[i] != u'>')
                    ++i;
                value = html.mid(valueStart, i - valueStart);
            }
        }
        // The name is empty when a stray "=" stands alone. Its value is dropped, but the position
        // has moved past it, so the outer loop can't stall.
        if (!name.isEmpty())
            tag.attributes.insert(name, decodeEntities(value));
    }
    end = i < size ? i + 1 : size;
    return tag;
}

bool keepsWhiteSpace(const Tag& tag)
{
    // Spaces are removed so that "white-space: pre" and "white-space:pre" match alike. The test
    // also accepts longer values such as pre-wrap, which html() writes.
    QString style = tag.attributes.value(QStringLiteral("style")).toLower();
    style.remove(u' ');
    return style.contains(QStringLiteral("white-space:pre"));
}

// A missing or unreadable number counts as 1, and so do 0 and negative numbers; large ones are cut
// to maximumSpan.
int span(const Tag& tag, const QString& attribute)
{
    bool ok = false;
    const int value = tag.attributes.value(attribute).trimmed().toInt(&ok);
    return ok ? std::clamp(value, 1, HtmlTableText::maximumSpan) : 1;
}

// Collapsed text: runs of HTML white space are one space, lines lose the spaces at their ends,
// and the cell loses the line breaks at its ends.
QString collapsed(const QString& text)
{
    // Line feeds in the input stand for real breaks, since addText() has already turned those of
    // the source into spaces. For example, "\n a  b \n c" becomes "a b\nc". Empty lines in the
    // middle are kept.
    QString out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (c == u'\n') {
            // A line break from <br> or a block; spaces next to it are not shown.
            pendingSpace = false;
            out.append(c);
            continue;
        }
        if (isHtmlSpace(c)) {
            pendingSpace = true;
            continue;
        }
        if (pendingSpace && !out.isEmpty() && !out.endsWith(u'\n'))
            out.append(u' ');
        pendingSpace = false;
        out.append(c);
    }
    while (out.endsWith(u'\n'))
        out.chop(1);
    while (out.startsWith(u'\n'))
        out.remove(0, 1);
    return out;
}

// Serves a single read(): the state is not reset afterwards. It keeps a reference to the HTML,
// which must outlive the reader.
class TableReader {
public:
    explicit TableReader(const QString& html)
        : m_html(html)
    {
    }

    std::optional<DelimitedRows> read()
    {
        const qsizetype size = m_html.size();
        qsizetype i = 0;
        while (i < size && !m_finished) {
            const qsizetype open = m_html.indexOf(u'<', i);
            const qsizetype textEnd = open < 0 ? size : open;
            if (textEnd > i)
                addText(QStringView(m_html).mid(i, textEnd - i));
            if (open < 0)
                break;
            i = handleMarkup(open);
        }
        // Closes the row still open, which happens when the end tags of the last cell or row are
        // missing. A table without any row gives nullopt, while one empty row counts as a row.
        finishRow();
        if (m_rows.isEmpty())
            return std::nullopt;
        return m_rows;
    }

private:
    // Handles the markup at `open` ("<") and returns the position after it.
    qsizetype handleMarkup(qsizetype open)
    {
        const qsizetype size = m_html.size();
        // Comments are tested before other "<!" markup because they may contain ">" and end only
        // at "-->".
        if (m_html.mid(open, 4) == QStringLiteral("<!--")) {
            const qsizetype close = m_html.indexOf(QStringLiteral("-->"), open + 4);
            return close < 0 ? size : close + 3;
        }
        if (open + 1 < size && (m_html[open + 1] == u'!' || m_html[open + 1] == u'?')) {
            const qsizetype close = m_html.indexOf(u'>', open);
            return close < 0 ? size : close + 1;
        }
        // A "<" not followed by a letter or "/" is plain text, as in "1 < 2". Moving on by one
        // character keeps read() advancing.
        if (open + 1 >= size || !(m_html[open + 1].isLetter() || m_html[open + 1] == u'/')) {
            addText(u"<");
            return open + 1;
        }
        qsizetype end = open;
        const Tag tag = readTag(m_html, open, end);
        // The content is skipped up to the matching end tag instead of being parsed, because a "<"
        // in a script would otherwise be taken for a tag.
        if (!tag.closing && (tag.name == u"script" || tag.name == u"style" || tag.name == u"title")) {
            // Their content is never shown.
            const qsizetype close = m_html.indexOf(QStringLiteral("</") + tag.name, end, Qt::CaseInsensitive);
            if (close < 0)
                return size;
            const qsizetype after = m_html.indexOf(u'>', close);
            return after < 0 ? size : after + 1;
        }
        handleTag(tag);
        return end;
    }

    // Depth 1 is the table being read; its tr, td and th shape the rows. Deeper ones merely add
    // spaces and line breaks to the open cell, so they can't disturb the outer columns.
    void handleTag(const Tag& tag)
    {
        if (tag.name == u"table") {
            if (!tag.closing) {
                ++m_depth;
                if (m_depth == 1)
                    m_tableKeepsSpace = keepsWhiteSpace(tag);
                else
                    breakLine();
            } else if (m_depth > 0) {
                --m_depth;
                if (m_depth == 0)
                    m_finished = true;
                else
                    breakLine();
            }
            return;
        }
        if (m_depth == 0)
            return;
        // Start and end tags both close the open row, so a tr without an end tag is closed by the
        // next one. A second close in a row adds nothing, because finishRow() checks m_inRow.
        if (m_depth == 1 && tag.name == u"tr") {
            finishRow();
            if (!tag.closing)
                m_inRow = true;
            return;
        }
        if (m_depth == 1 && (tag.name == u"td" || tag.name == u"th")) {
            finishCell();
            if (!tag.closing)
                startCell(tag);
            return;
        }
        if (!m_cell)
            return;
        if (tag.name == u"br" && !tag.closing) {
            m_cell->text.append(u'\n');
            return;
        }
        // Keeps neighbouring cells of a nested table apart: "a" and "b" read as "a b". Nested rows
        // are separated by line breaks, since tr is a block element.
        if (m_depth > 1 && (tag.name == u"td" || tag.name == u"th") && !tag.closing && !m_cell->text.isEmpty())
            m_cell->text.append(u' ');
        else if (isBlockElement(tag.name))
            breakLine();
    }

    // Adds no break at the start of a cell or directly after another break, so two adjoining
    // paragraphs are parted by one line feed. A br does not come through here and always adds its
    // own.
    void breakLine()
    {
        if (m_cell && !m_cell->text.isEmpty() && !m_cell->text.endsWith(u'\n'))
            m_cell->text.append(u'\n');
    }

    void addText(QStringView text)
    {
        // Text between cells, such as the indentation of the source, belongs to no cell and is
        // dropped.
        if (!m_cell || m_depth < 1)
            return;
        QString decoded;
        if (m_cell->keepsSpace) {
            // The source's line ends are line feeds, as a browser reads them; a carriage return
            // written as a reference stays one.
            QString source = text.toString();
            // Pairs go first; replacing single carriage returns first would turn each pair into
            // two line feeds.
            source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            source.replace(u'\r', u'\n');
            decoded = decodeEntities(source);
        } else {
            decoded = decodeEntities(text);
        }
        // Line breaks of the source are white space; only <br> and blocks break a line.
        if (!m_cell->keepsSpace) {
            for (QChar& c : decoded) {
                if (isHtmlSpace(c))
                    c = u' ';
            }
        }
        m_cell->text.append(decoded);
    }

    // A cell outside any tr opens a row itself. Places covered from above are filled before the
    // cell begins, so that its text lands in the next free column.
    void startCell(const Tag& tag)
    {
        if (!m_inRow) {
            finishRow();
            m_inRow = true;
        }
        fillSpannedPlaces();
        m_cell = Cell { {}, span(tag, QStringLiteral("colspan")), span(tag, QStringLiteral("rowspan")),
            m_tableKeepsSpace || keepsWhiteSpace(tag) };
    }

    // The text goes into the first place of the span and the others stay empty. A cell at column 1
    // with colspan 2 and rowspan 3 fills columns 1 and 2 here and records two more rows for both.
    void finishCell()
    {
        if (!m_cell)
            return;
        QString text = m_cell->text;
        if (!m_cell->keepsSpace)
            text = collapsed(text);
        const qsizetype column = m_row.size();
        m_row.append(text);
        for (int extra = 1; extra < m_cell->columnSpan; ++extra)
            m_row.append(QString());
        m_spannedPlaces += m_cell->columnSpan - 1;
        // Checked before the covered columns are recorded, so the map does not grow for a row that
        // is already too wide.
        checkSize();
        if (m_cell->rowSpan > 1) {
            for (int covered = 0; covered < m_cell->columnSpan; ++covered)
                m_rowsStillCovered.insert(column + covered, m_cell->rowSpan - 1);
        }
        m_cell.reset();
        fillSpannedPlaces();
    }

    // Places of this row that a cell of an earlier row still covers.
    void fillSpannedPlaces()
    {
        // Each added place moves the row's size to the next column, so adjoining covered columns
        // are filled in one call. An entry leaves the map when its last row is used.
        while (true) {
            const auto covered = m_rowsStillCovered.find(m_row.size());
            if (covered == m_rowsStillCovered.end()) {
                checkSize();
                return;
            }
            m_row.append(QString());
            ++m_spannedPlaces;
            if (--covered.value() == 0)
                m_rowsStillCovered.erase(covered);
        }
    }

    void finishRow()
    {
        // The cell must be closed first, as its text and spans belong to this row.
        finishCell();
        if (!m_inRow)
            return;
        fillSpannedPlaces();
        m_widest = std::max(m_widest, m_row.size());
        m_rows.append(m_row);
        m_row.clear();
        m_inRow = false;
        // A span running past the cells of the next row is used up by that row too.
        for (auto it = m_rowsStillCovered.begin(); it != m_rowsStillCovered.end();) {
            if (it.key() >= m_rows.last().size() && --it.value() == 0)
                it = m_rowsStillCovered.erase(it);
            else
                ++it;
        }
    }

    // One cell's span is capped, but spans repeat empty places across every row and column
    // they cover: a few bytes of markup could describe millions of places. The places spans
    // fill are bounded on their own, and the table grows no larger than an imported one.
    void checkSize() const
    {
        // The open row counts as one more, and the width is that of the widest row so far: rows
        // may differ in length, but the limit applies to the full rectangle.
        if (m_spannedPlaces > HtmlTableText::maximumSpannedPlaces
            || ImportSizeLimits::exceeds(m_rows.size() + 1, std::max(m_widest, m_row.size())))
            throw SpreadsheetFileError(SpreadsheetFileError::Kind::tableTooLarge);
    }

    struct Cell {
        QString text;
        int columnSpan = 1;
        int rowSpan = 1;
        bool keepsSpace = false;
    };

    const QString& m_html;
    DelimitedRows m_rows;
    QStringList m_row;
    // Set from a cell's start tag until finishCell(); while it is empty, text is dropped.
    std::optional<Cell> m_cell;
    QMap<qsizetype, int> m_rowsStillCovered; // column index -> rows left
    qsizetype m_widest = 0;
    qsizetype m_spannedPlaces = 0;
    // Number of tables open at this point; the return to 0 ends the reading.
    int m_depth = 0;
    bool m_inRow = false;
    bool m_tableKeepsSpace = false;
    bool m_finished = false;
};

} // namespace

QString HtmlTableText::html(const DelimitedRows& rows)
{
    // The pre-wrap style makes the reader keep runs of spaces and tabs instead of collapsing them,
    // so cell texts survive the way back through rows().
    QString html = QStringLiteral("<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">"
                                  "</head><body><table style=\"white-space:pre-wrap\">");
    for (const QStringList& row : rows) {
        html += QStringLiteral("<tr>");
        for (const QString& text : row) {
            // Escaping comes first, or the "&" and "<" of the references and breaks added below
            // would be escaped too. "a\r\nb" is written with "&#13;" and a br, and reads back as
            // the same text.
            QString escaped = text.toHtmlEscaped();
            // A carriage return is kept as a reference, which reads back as itself.
            escaped.replace(u'\r', QStringLiteral("&#13;"));
            escaped.replace(u'\n', QStringLiteral("<br>"));
            html += QStringLiteral("<td>") + escaped + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

// Gives nullopt when no table row is found, and throws SpreadsheetFileError when the table passes
// the size limits.
std::optional<DelimitedRows> HtmlTableText::rows(const QString& html) { return TableReader(html).read(); }

} // namespace zavovoz
