/*
 * Reads a spreadsheet package into a Workbook: the sheet list and its relationship ids lead to
 * worksheet parts, whose cells become grids that WorksheetTableBuilder turns into tables. Shared
 * strings and hyperlinks have to be read before a worksheet's cells, because the cell handler
 * looks both up as each cell ends. Worksheet, hyperlink and shared string parts go through a quick
 * byte reader first and, if it declines, from the start through the full XML parser with a new
 * handler; the workbook and relationship parts go straight to the full parser. Both parsers drive
 * the same handler types, which check size limits while reading and report a breach by throwing.
 */
#include "ImportExport/XLSXWorkbookReader.h"

#include "ImportExport/DelimitedTextParser.h"
#include "ImportExport/ImportSizeLimits.h"
#include "ImportExport/ImportedFormulas.h"
#include "ImportExport/SpreadsheetFileError.h"
#include "ImportExport/WorksheetTableBuilder.h"
#include "ImportExport/XmlByteReader.h"
#include "Support/TextServices.h"

#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

#include <string_view>

namespace zavovoz {

namespace {

using Kind = SpreadsheetFileError::Kind;

// Names are compared as spelled, prefix included, because parseXML turns namespace processing off.
// A missing attribute gives nullopt, which callers tell apart from one that is present but empty.
std::optional<QString> attribute(const QXmlStreamAttributes& attributes, QLatin1StringView name)
{
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.qualifiedName() == name)
            return a.value().toString();
    }
    return std::nullopt;
}

// The same call shape as the overload above, so a templated handler can ask for an attribute
// without knowing which parser feeds it. The value is decoded only once the name has been found.
std::optional<QString> attribute(const XmlByteReader& reader, QLatin1StringView name)
{
    const auto raw = reader.rawAttribute(QByteArrayView(name.data(), name.size()));
    return raw ? std::optional<QString>(XmlByteReader::attributeValue(*raw)) : std::nullopt;
}

// Feeds element starts, character data (CDATA excluded) and element ends to a handler,
// names as spelled with their prefixes. Returns whether the whole document parsed.
template <typename Handler> bool parseXML(const QByteArray& document, Handler& handler)
{
    QXmlStreamReader reader(document);
    // Keeps "r:id" as one plain name for the handlers to match; a prefix without a declaration is
    // then no parse error either.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            handler.start(reader.qualifiedName(), reader.attributes());
            break;
        case QXmlStreamReader::EndElement:
            handler.end(reader.qualifiedName());
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isCDATA())
                handler.characters(reader.text());
            break;
        default:
            break;
        }
    }
    // atEnd() is also true after an error, so leaving the loop does not by itself mean that the
    // document was complete.
    return !reader.hasError();
}

// Runs the full parser with a shape check in front of it and turns every refusal into an exception
// naming the part. The handler may already hold part of the data when a parse error throws, so its
// contents count only after a normal return.
template <typename Handler> void parseDocument(const QByteArray& document, const QString& path, Handler& handler)
{
    // The full parser's work grows with the square of an element's attributes and faster
    // than its depth; a part past the limits is refused before it starts.
    switch (XmlByteReader::shapeOf(document)) {
    case XmlByteReader::Shape::ordinary:
        break;
    case XmlByteReader::Shape::tooComplex:
        throw SpreadsheetFileError(Kind::xmlTooComplex, path);
    case XmlByteReader::Shape::markupInDeclarations:
        throw SpreadsheetFileError(Kind::fileReadCorruptFile, path);
    }
    if (!parseXML(document, handler))
        throw SpreadsheetFileError(Kind::fileReadCorruptFile, path);
}

template <typename Handler> void parsePart(const ZipPackageReader& package, const QString& path, Handler& handler)
{
    parseDocument(package.read(path), path, handler);
}

// Gathers the sheets in document order, which parseWorksheets keeps and which so becomes the order
// of the tables.
struct WorkbookSheetsParserDelegate {
    QList<WorkbookSheetReference> sheets;

    void start(QStringView name, const QXmlStreamAttributes& attributes)
    {
        if (name != u"sheet")
            return;
        auto id = attribute(attributes, QLatin1StringView("r:id"));
        if (!id)
            id = attribute(attributes, QLatin1StringView("id"));
        // Without an id there is no way from the sheet to its part, so the entry is passed over
        // and the others still load.
        if (!id || id->isEmpty())
            return;
        // A missing or blank name becomes "Table". Names are not made unique here, so two unnamed
        // sheets both get it.
        QString sheetName = TextServices::trimmed(attribute(attributes, QLatin1StringView("name")).value_or(QString()));
        if (sheetName.isEmpty())
            sheetName = QStringLiteral("Table");
        sheets.append({ sheetName, *id });
    }
    void characters(QStringView) { }
    void end(QStringView) { }
};

// Maps relationship ids to targets for one kind of relationship. The kind is a fragment looked for
// anywhere in the type text, here "/worksheet" or "/hyperlink", so the namespace in front of it
// does not matter. If an id occurs twice, the later target replaces the earlier one.
struct RelationshipsParserDelegate {
    QHash<QString, QString> relationships;
    QString acceptedTypeFragment;

    explicit RelationshipsParserDelegate(QString fragment)
        : acceptedTypeFragment(std::move(fragment))
    {
    }
    void start(QStringView name, const QXmlStreamAttributes& attributes)
    {
        if (name != u"Relationship")
            return;
        const auto id = attribute(attributes, QLatin1StringView("Id"));
        const auto type = attribute(attributes, QLatin1StringView("Type"));
        const auto target = attribute(attributes, QLatin1StringView("Target"));
        if (!id || !type || !target)
            return;
        if (type->contains(acceptedTypeFragment))
            relationships.insert(*id, *target);
    }
    void characters(QStringView) { }
    void end(QStringView) { }
};

// Runs over the worksheet part itself, not over the relationships part: the ids found there are
// resolved through the map given at construction. It wants no character data, so captureTarget()
// returns null and scanXML leaves the cell texts alone.
struct HyperlinkParserDelegate {
    QHash<CellAddress, QString> hyperlinks;
    QHash<QString, QString> relationships;

    explicit HyperlinkParserDelegate(QHash<QString, QString> given)
        : relationships(std::move(given))
    {
    }
    template <typename Name, typename Attributes> void start(const Name& name, const Attributes& attributes)
    {
        if (name != QLatin1StringView("hyperlink"))
            return;
        const auto ref = attribute(attributes, QLatin1StringView("ref"));
        if (!ref)
            return;
        auto id = attribute(attributes, QLatin1StringView("r:id"));
        if (!id)
            id = attribute(attributes, QLatin1StringView("id"));
        // An id takes precedence over a location even when the id is not in the map; the target is
        // then empty and the link is dropped. The location is consulted only when there is no id
        // at all.
        QString target;
        if (id)
            target = relationships.value(*id);
        else
            target = attribute(attributes, QLatin1StringView("location")).value_or(QString());
        if (target.isEmpty())
            return;
        // A link may cover a range: "A1:B2" gives four addresses that all receive the same target.
        // A malformed or oversized reference gives an empty list and so adds nothing.
        const QList<CellAddress> addresses = XLSXWorkbookReader::cellAddresses(*ref);
        // Each range is small, but a short element can name a whole range again and again;
        // past the total the ranges are ignored, as a range too large alone is.
        if (hyperlinks.size() + addresses.size() > XLSXWorkbookReader::maximumHyperlinkTotal)
            return;
        // Where ranges overlap, the later link in the document wins.
        for (const CellAddress& address : addresses)
            hyperlinks.insert(address, target);
    }
    QString* captureTarget() { return nullptr; }
    void characters(QStringView) { }
    template <typename Name> void end(const Name&) { }
};

// Builds the list that cells refer to by position. One entry can hold several text runs, so the
// text gathers from the start of "si" to its end: runs "ab" and "cd" within one entry give "abcd".
struct SharedStringsParserDelegate {
    QStringList strings;
    bool isText = false;
    QString current;
    qsizetype maximumStrings;

    explicit SharedStringsParserDelegate(qsizetype maximum)
        : maximumStrings(maximum)
    {
    }

    template <typename Name, typename Attributes> void start(const Name& name, const Attributes&)
    {
        if (name == QLatin1StringView("si"))
            current.clear();
        else if (name == QLatin1StringView("t"))
            isText = true;
    }
    // Tells both parsers whether text is wanted now: scanXML appends to the returned string
    // directly, while the full parser comes through characters().
    QString* captureTarget() { return isText ? &current : nullptr; }
    void characters(QStringView text)
    {
        if (QString* target = captureTarget()) {
            target->append(text);
            // Text may arrive in pieces, so the accumulated size is tested after each append and
            // not the size of the piece.
            ImportSizeLimits::checkCellText(target->size());
        }
    }
    template <typename Name> void end(const Name& name)
    {
        if (name == QLatin1StringView("t")) {
            isText = false;
        } else if (name == QLatin1StringView("si")) {
            // Tiny entries (an empty <si/> is five bytes) cost far more held than read, so
            // the count is bounded before the list grows past what a workbook can use.
            if (strings.size() >= maximumStrings)
                throw SpreadsheetFileError(Kind::tooManySharedStrings);
            // Empty entries are appended too; leaving one out would shift the index of all entries
            // after it.
            strings.append(current);
        }
    }
};

// Turns a cell's value into a position in a list of `count` strings, or nullopt when it is none.
// With a count of 5, "4" and "+4" give 4, while "5", "-1" and "4a" give nullopt, and finishCell
// then keeps the value as written.
std::optional<qsizetype> sharedStringIndex(const QString& value, qsizetype count)
{
    // Optional sign and digits only; "1.0" or " 1" stay as written.
    if (value.isEmpty())
        return std::nullopt;
    qsizetype start = (value[0] == u'+' || value[0] == u'-') ? 1 : 0;
    if (start == value.size())
        return std::nullopt;
    for (qsizetype i = start; i < value.size(); ++i) {
        if (value[i] < u'0' || value[i] > u'9')
            return std::nullopt;
    }
    // A run of digits too long for 64 bits passes the loop above and is caught by `ok`.
    bool ok = false;
    const qlonglong index = value.toLongLong(&ok);
    if (!ok || index < 0 || index >= count)
        return std::nullopt;
    return qsizetype(index);
}

// finishCell treats absent and other alike, taking the value text as it stands; only the two
// string kinds change how a cell is read.
enum class CellTypeAttribute { absent, sharedString, inlineString, other };

CellTypeAttribute cellTypeOf(QStringView value)
{
    if (value == u"s")
        return CellTypeAttribute::sharedString;
    if (value == u"inlineStr")
        return CellTypeAttribute::inlineString;
    return CellTypeAttribute::other;
}

// "A1".."XFD1048576" read straight from the bytes; anything else through the full rule.
std::optional<CellAddress> cellReferenceOf(QByteArrayView raw)
{
    qsizetype i = 0;
    // Letters are read as base 26 digits running from 1 to 26: for "AB12", A gives 1, then B gives
    // 1 * 26 + 2 = 28, and the row is 12.
    qint64 column = 0;
    while (i < raw.size() && i < 3) {
        const char c = raw[i];
        if (c >= 'A' && c <= 'Z')
            column = column * 26 + (c - 'A' + 1);
        else if (c >= 'a' && c <= 'z')
            column = column * 26 + (c - 'a' + 1);
        else
            break;
        ++i;
    }
    const qsizetype letters = i;
    qint64 row = 0;
    // Seven digits at most keep the row below ten million, so the sum cannot overflow. An eighth
    // digit is left unread, which fails the end test below and sends the text to the full rule.
    while (i < raw.size() && i - letters < 7 && raw[i] >= '0' && raw[i] <= '9')
        row = row * 10 + (raw[i++] - '0');
    // The whole text has to be used up, with at least one letter, one digit and a row from 1 on.
    // Column and row may still lie beyond the grid here; startCell tests that.
    if (letters > 0 && i > letters && i == raw.size() && row >= 1)
        return CellAddress(row, column);
    return CellAddress::fromA1Reference(XmlByteReader::attributeValue(raw));
}

// Raw bytes can be compared directly only when the attribute is plain; otherwise it is decoded
// first and judged by the overload above.
CellTypeAttribute cellTypeOf(QByteArrayView raw)
{
    if (!XmlByteReader::isPlainAttribute(raw))
        return cellTypeOf(XmlByteReader::attributeValue(raw));
    if (raw == "s")
        return CellTypeAttribute::sharedString;
    if (raw == "inlineStr")
        return CellTypeAttribute::inlineString;
    return CellTypeAttribute::other;
}

enum class WorksheetElement { cell, value, formula, text, other };

// Works for the name views of both parsers, since a character of either offers unicode(). The size
// test comes first, so name[0] is never read from an empty name.
template <typename Name> WorksheetElement worksheetElementOf(const Name& name)
{
    if (name.size() != 1)
        return WorksheetElement::other;
    switch (char16_t(name[0].unicode())) {
    case u'c':
        return WorksheetElement::cell;
    case u'v':
        return WorksheetElement::value;
    case u'f':
        return WorksheetElement::formula;
    case u't':
        return WorksheetElement::text;
    default:
        return WorksheetElement::other;
    }
}

// The cells of a worksheet part, fed by either parser: element starts and ends by kind,
// and the character data of the value, formula or inline text being read.
struct WorksheetParserDelegate {
    SheetCells cells;
    // These two are references, so the string list and the link map must outlive the handler.
    // readDocument passes its own arguments on by reference, which keeps them valid for the whole
    // read.
    const QStringList& sharedStrings;
    const QHash<CellAddress, QString>& hyperlinks;
    // Null for a cell whose reference is missing, unreadable or off the grid. Its text is still
    // captured, but finishCell drops it.
    std::optional<CellAddress> currentAddress;
    CellTypeAttribute currentType = CellTypeAttribute::absent;
    // Reused from cell to cell; each cell takes a copy of its own size.
    QString currentValue;
    QString currentFormula;
    bool captureValue = false;
    bool captureFormula = false;
    bool captureInlineText = false;

    WorksheetParserDelegate(const QStringList& strings, const QHash<CellAddress, QString>& links)
        : sharedStrings(strings)
        , hyperlinks(links)
    {
    }
    // This overload and the next differ only in how they fetch the attributes; both hand over to
    // startCell or to start(WorksheetElement), so the rules for cells exist once.
    void start(QStringView name, const QXmlStreamAttributes& attributes)
    {
        const WorksheetElement element = worksheetElementOf(name);
        if (element == WorksheetElement::cell) {
            const auto reference = attribute(attributes, QLatin1StringView("r"));
            const auto type = attribute(attributes, QLatin1StringView("t"));
            startCell(reference ? CellAddress::fromA1Reference(*reference) : std::nullopt,
                type ? cellTypeOf(*type) : CellTypeAttribute::absent);
        } else {
            start(element);
        }
    }
    void start(QLatin1StringView name, const XmlByteReader& reader)
    {
        const WorksheetElement element = worksheetElementOf(name);
        if (element == WorksheetElement::cell) {
            const auto reference = reader.rawAttribute("r");
            const auto type = reader.rawAttribute("t");
            startCell(reference ? cellReferenceOf(*reference) : std::nullopt,
                type ? cellTypeOf(*type) : CellTypeAttribute::absent);
        } else {
            start(element);
        }
    }
    void startCell(std::optional<CellAddress> address, CellTypeAttribute type)
    {
        currentAddress = address;
        // Positions beyond the format's grid come only from damaged or hostile files;
        // taking them would size the table (and its record list) after them.
        if (currentAddress
            && (currentAddress->row > XLSXWorkbookReader::maximumRows
                || currentAddress->column > XLSXWorkbookReader::maximumColumns))
            currentAddress.reset();
        // Set before any child element arrives, because inline text is captured only if the type
        // says inlineString.
        currentType = type;
        // resize(0) empties the strings but keeps their storage, so a long worksheet does not
        // allocate anew for each cell.
        currentValue.resize(0);
        currentFormula.resize(0);
    }
    void start(WorksheetElement element)
    {
        if (element == WorksheetElement::value)
            captureValue = true;
        else if (element == WorksheetElement::formula)
            captureFormula = true;
        else if (element == WorksheetElement::text && currentType == CellTypeAttribute::inlineString)
            captureInlineText = true;
    }
    // Where character data goes now, or null while none is wanted.
    QString* captureTarget()
    {
        if (captureValue)
            return &currentValue;
        if (captureFormula)
            return &currentFormula;
        // Inline text goes into the same string as a value, and its runs are joined there, so
        // finishCell needs no case of its own for it.
        if (captureInlineText)
            return &currentValue;
        return nullptr;
    }
    void characters(QStringView text)
    {
        if (QString* target = captureTarget()) {
            target->append(text);
            ImportSizeLimits::checkCellText(target->size());
        }
    }
    template <typename Name> void end(const Name& name) { end(worksheetElementOf(name)); }
    void end(WorksheetElement element)
    {
        if (element == WorksheetElement::value)
            captureValue = false;
        else if (element == WorksheetElement::formula)
            captureFormula = false;
        else if (element == WorksheetElement::text)
            captureInlineText = false;
        else if (element == WorksheetElement::cell)
            finishCell();
    }
    // Settles the cell's text once all its children are read, since value and formula may come in
    // either order. A formula with text wins over the stored value; an empty formula element
    // leaves the value in use.
    void finishCell()
    {
        if (currentAddress) {
            QString text;
            if (!currentFormula.isEmpty()) {
                // The part stores formulas without the equals sign, whereas the table builder
                // recognises a formula by it.
                text = u'=' + currentFormula;
            } else if (currentType == CellTypeAttribute::sharedString) {
                const auto index = sharedStringIndex(currentValue, sharedStrings.size());
                // A value that is no valid index stays as its own text. Building the string from
                // pointer and length makes a copy of just that size; plain assignment would share
                // the reused buffer along with its spare capacity.
                text = index ? sharedStrings[*index] : QString(currentValue.constData(), currentValue.size());
            } else {
                text = QString(currentValue.constData(), currentValue.size());
            }
            if (!hyperlinks.isEmpty()) {
                // The link target replaces the text if that is blank or not itself a URL: "Click
                // here" gives way to the target, while a cell already showing a full address keeps
                // it. Links on positions without a cell element add nothing, as only cell elements
                // get here.
                const QString target = hyperlinks.value(*currentAddress);
                if (!target.isEmpty() && (TextServices::isBlank(text) || !XLSXWorkbookReader::isURLWithScheme(text)))
                    text = target;
            }
            // Cells without text, such as those holding only formatting, take no place in the
            // grid. One with only spaces is kept.
            if (!text.isEmpty()) {
                // No table may hold more cells than this, so the parse stops here rather
                // than first building the whole worksheet.
                if (cells.size() >= ImportSizeLimits::maximumCells)
                    throw SpreadsheetFileError(Kind::tableTooLarge);
                cells.insert(*currentAddress, DelimitedTextParser::importedCell(text));
            }
        }
        currentAddress.reset();
        currentType = CellTypeAttribute::absent;
    }
};

// The document through the byte reader, fed to a handler as parseXML feeds it (names as
// Latin-1 views, the reader standing for the attributes); false when the reader declined,
// and what the handler took is then to be thrown away.
template <typename Handler> bool scanXML(const QByteArray& document, Handler& handler)
{
    XmlByteReader reader(document);
    while (true) {
        switch (reader.readNext()) {
        case XmlByteReader::Token::startElement:
            handler.start(QLatin1StringView(reader.name()), reader);
            break;
        case XmlByteReader::Token::endElement:
            handler.end(QLatin1StringView(reader.name()));
            break;
        case XmlByteReader::Token::characters:
            // Text nobody asks for is passed over without being appended anywhere. A breached size
            // limit throws straight out of the scan, so the full parser does not get a second try
            // at that part.
            if (QString* target = handler.captureTarget()) {
                reader.appendText(*target);
                ImportSizeLimits::checkCellText(target->size());
            }
            break;
        case XmlByteReader::Token::endOfDocument:
            return true;
        case XmlByteReader::Token::declined:
            return false;
        }
    }
}

// The byte reader serves the parts spreadsheet programs write; whatever it declines is
// read again from the start by the full parser, which also judges a fault.
template <typename Handler, typename... Arguments>
Handler readDocument(const QByteArray& document, const QString& path, const Arguments&... arguments)
{
    {
        // The inner scope destroys the first handler, with whatever it had gathered, before the
        // second is built. The two partial results are thus never held together, and nothing from
        // the declined pass can mix with the second.
        Handler handler(arguments...);
        if (scanXML(document, handler))
            return handler;
    }
    Handler handler(arguments...);
    parseDocument(document, path, handler);
    return handler;
}

// Only the last suffix goes: "report.v2.xlsx" becomes "report.v2".
QString fileBaseName(const QString& filePath) { return QFileInfo(filePath).completeBaseName(); }

// The "<si" followed by ">", "/" or white space in the document, counted up to one past
// `maximum`.
qsizetype sharedStringTagCount(QByteArrayView document, qsizetype maximum)
{
    const std::string_view text(document.data(), size_t(document.size()));
    qsizetype count = 0;
    // The count stops at maximum + 1, which is enough for the caller's test and ends the search
    // early in an overfull part.
    for (size_t at = text.find("<si"); at != std::string_view::npos && count <= maximum;
         at = text.find("<si", at + 3)) {
        // The character after "<si" tells the entry tag from longer names that begin the same way.
        // At the very end of the text the '\0' matches none of the accepted characters, so a
        // cut-off tag is not counted.
        const char next = at + 3 < text.size() ? text[at + 3] : '\0';
        if (next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\n' || next == '\r')
            ++count;
    }
    return count;
}

} // namespace

// Expands a reference to its addresses, row by row. Corners may come in any order: "C3:A1" gives
// the same nine cells as "A1:C3". Unreadable or too large references give an empty list, never a
// shortened one.
QList<CellAddress> XLSXWorkbookReader::cellAddresses(const QString& reference)
{
    const qsizetype colon = reference.indexOf(u':');
    QStringList parts;
    if (colon < 0) {
        parts.append(reference);
    } else {
        parts.append(reference.left(colon));
        parts.append(reference.mid(colon + 1));
    }
    // Drops the empty side of a reference such as "A1:", which is then read as the single cell A1.
    parts.removeAll(QString());
    if (parts.isEmpty())
        return {};
    if (parts.size() == 1) {
        const auto address = CellAddress::fromA1Reference(parts[0]);
        return address ? QList<CellAddress> { *address } : QList<CellAddress> {};
    }
    const auto first = CellAddress::fromA1Reference(parts[0]);
    const auto second = CellAddress::fromA1Reference(parts[1]);
    if (!first || !second)
        return {};
    const qint64 top = std::min(first->row, second->row);
    const qint64 bottom = std::max(first->row, second->row);
    const qint64 left = std::min(first->column, second->column);
    const qint64 right = std::max(first->column, second->column);
    // Each side alone may already exceed the limit; test them before multiplying.
    if (bottom - top >= maximumHyperlinkCells || right - left >= maximumHyperlinkCells)
        return {};
    // Both sides are inclusive, so "A1:C2" counts 2 * 3 = 6. With each side already bounded, the
    // product cannot overflow.
    const qint64 count = (bottom - top + 1) * (right - left + 1);
    if (count > maximumHyperlinkCells)
        return {};
    QList<CellAddress> addresses;
    addresses.reserve(count);
    for (qint64 row = top; row <= bottom; ++row)
        for (qint64 column = left; column <= right; ++column)
            addresses.append(CellAddress(row, column));
    return addresses;
}

// Relies on the scheme to tell a link from ordinary text: a plain word can be a valid relative
// URL, but its scheme is empty.
bool XLSXWorkbookReader::isURLWithScheme(const QString& text)
{
    const QUrl url(TextServices::trimmed(text), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

// Targets are relative to the folder of the workbook part, hence the added prefix:
// "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml". A leading slash means the package
// root and is only removed. nullopt comes from the normalizing step, and parseWorksheets then
// skips the sheet.
std::optional<QString> XLSXWorkbookReader::worksheetPartPath(const QString& target)
{
    QString path = target;
    path.replace(u'\\', u'/');
    if (path.startsWith(u'/'))
        path = path.mid(1);
    else if (!path.startsWith(QStringLiteral("xl/")))
        path = QStringLiteral("xl/") + path;
    return ZipPackageReader::normalizedEntryPath(path);
}

// A missing part gives an empty list instead of an error, which lets read() go on to its fallback
// worksheet.
QList<WorkbookSheetReference> XLSXWorkbookReader::readWorkbookSheets(const ZipPackageReader& package)
{
    const QString path = QStringLiteral("xl/workbook.xml");
    if (!package.contains(path))
        return {};
    WorkbookSheetsParserDelegate handler;
    parsePart(package, path, handler);
    return handler.sheets;
}

QHash<QString, QString> XLSXWorkbookReader::readWorkbookRelationships(const ZipPackageReader& package)
{
    const QString path = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (!package.contains(path))
        return {};
    // Keeps worksheet relationships only, so a chart sheet listed in the workbook finds no target
    // later and is skipped.
    RelationshipsParserDelegate handler(QStringLiteral("/worksheet"));
    parsePart(package, path, handler);
    return handler.relationships;
}

// A package without this part gives an empty list; cells that point into it then keep their index
// as text.
QStringList XLSXWorkbookReader::readSharedStrings(const ZipPackageReader& package, qsizetype maximumStrings)
{
    const QString path = QStringLiteral("xl/sharedStrings.xml");
    if (!package.contains(path))
        return {};
    const QByteArray document = package.read(path);
    // The entries' start tags counted in the bytes (one per entry, and any inside comments)
    // refuse a part of far too many before any entry is built; the parse counts exactly.
    if (sharedStringTagCount(document, maximumStrings) > maximumStrings)
        throw SpreadsheetFileError(Kind::tooManySharedStrings, path);
    return readDocument<SharedStringsParserDelegate>(document, path, maximumStrings).strings;
}

namespace {

// For "xl/worksheets/sheet1.xml" this gives "xl/worksheets/_rels/sheet1.xml.rels"; a path without
// a folder gets "_rels/" at its front.
QString relationshipsPathOf(const QString& partPath)
{
    const qsizetype slash = partPath.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : partPath.left(slash + 1);
    return folder + QStringLiteral("_rels/") + partPath.mid(slash + 1) + QStringLiteral(".rels");
}

// The hyperlinks of a worksheet whose part has already been read.
QHash<CellAddress, QString> worksheetHyperlinks(
    const ZipPackageReader& package, const QString& partPath, const QByteArray& document)
{
    // Tested first because most of the cost lies in scanning the worksheet a second time, which a
    // sheet without relationships is spared.
    const QString relationshipsPath = relationshipsPathOf(partPath);
    if (!package.contains(relationshipsPath))
        return {};
    RelationshipsParserDelegate relationships(QStringLiteral("/hyperlink"));
    parsePart(package, relationshipsPath, relationships);
    return readDocument<HyperlinkParserDelegate>(document, partPath, relationships.relationships).hyperlinks;
}

SheetCells worksheetCells(const QByteArray& document, const QString& partPath, const QStringList& sharedStrings,
    const QHash<CellAddress, QString>& hyperlinks)
{
    return readDocument<WorksheetParserDelegate>(document, partPath, sharedStrings, hyperlinks).cells;
}

} // namespace

QHash<CellAddress, QString> XLSXWorkbookReader::readHyperlinks(const ZipPackageReader& package, const QString& partPath)
{
    // Tested here as well, since the call below would read the worksheet part before
    // worksheetHyperlinks could make the same test.
    if (!package.contains(relationshipsPathOf(partPath)))
        return {};
    return worksheetHyperlinks(package, partPath, package.read(partPath));
}

SheetCells XLSXWorkbookReader::readWorksheetCells(const ZipPackageReader& package, const QString& partPath,
    const QStringList& sharedStrings, const QHash<CellAddress, QString>& hyperlinks)
{
    // Unlike the optional parts above, a worksheet asked for by path has to exist.
    if (!package.contains(partPath))
        throw SpreadsheetFileError(Kind::fileReadNoSuchFile, partPath);
    return worksheetCells(package.read(partPath), partPath, sharedStrings, hyperlinks);
}

// Resolves each sheet from id to target to part path and reads it, keeping workbook order. A sheet
// that fails a step of the lookup is skipped, while a part that is found but cannot be parsed
// throws and ends the import.
QList<ParsedWorksheet> XLSXWorkbookReader::parseWorksheets(const QList<WorkbookSheetReference>& sheets,
    const QHash<QString, QString>& relationships, const ZipPackageReader& package, const QStringList& sharedStrings)
{
    QList<ParsedWorksheet> parsed;
    // A part is one worksheet: a later sheet naming a part already taken is a damaged or
    // hostile package, and taking it again would repeat the whole part's cost.
    QSet<QString> taken;
    for (const WorkbookSheetReference& sheet : sheets) {
        const auto target = relationships.constFind(sheet.relationshipID);
        if (target == relationships.constEnd())
            continue;
        const auto path = worksheetPartPath(*target);
        if (!path || !package.contains(*path) || taken.contains(*path))
            continue;
        // The normalized path is recorded, so two ids whose targets are spelled differently still
        // count as the same part.
        taken.insert(*path);
        // Read once and used for both passes, links first and then cells, which need the finished
        // link map.
        const QByteArray document = package.read(*path);
        const auto hyperlinks = worksheetHyperlinks(package, *path, document);
        auto cells = worksheetCells(document, *path, sharedStrings, hyperlinks);
        // Empty sheets are left out, so a workbook of nothing but empty sheets returns an empty
        // list and read() turns to its fallback.
        if (cells.isEmpty())
            continue;
        parsed.append({ sheet.name, std::move(cells) });
    }
    return parsed;
}

// Tries three ways in turn: tables found by a header row, then every worksheet as a plain grid,
// then the conventional first worksheet part.
Workbook XLSXWorkbookReader::read(const QString& filePath)
{
    const ZipPackageReader package(filePath);
    const auto sheets = readWorkbookSheets(package);
    const auto relationships = readWorkbookRelationships(package);
    const auto sharedStrings = readSharedStrings(package);
    const auto worksheets = parseWorksheets(sheets, relationships, package, sharedStrings);

    QList<SpreadsheetSheet> tables;
    for (const ParsedWorksheet& worksheet : worksheets) {
        if (auto table = WorksheetTableBuilder::detectedTable(worksheet.name, worksheet.cells))
            tables.append(std::move(*table));
    }
    // Plain grids are used only if no worksheet had a detectable table. Once one has, the
    // worksheets without are left out of the result.
    if (tables.isEmpty()) {
        for (const ParsedWorksheet& worksheet : worksheets)
            tables.append(WorksheetTableBuilder::plainTable(worksheet.name, worksheet.cells));
    }
    // Reached only when parseWorksheets returned nothing, as otherwise each worksheet has given at
    // least a plain table.
    if (tables.isEmpty()) {
        const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
        if (!package.contains(fallback))
            throw SpreadsheetFileError(Kind::fileReadNoSuchFile, filePath);
        // This path takes no hyperlinks. If the part has no cells, plainTable still returns a
        // table of 32 + 20 = 52 rows and one column, so the workbook is never without a table.
        const auto cells = readWorksheetCells(package, fallback, sharedStrings, {});
        tables.append(WorksheetTableBuilder::plainTable(QStringLiteral("Table"), cells));
    }
    // Done after the last table is in place, so that the calculation is given the complete list.
    // Until here formulas were only carried along as text.
    ImportedFormulas::recalculate(tables);
    return Workbook(1, fileBaseName(filePath), tables, 0, {}, {});
}

} // namespace zavovoz
