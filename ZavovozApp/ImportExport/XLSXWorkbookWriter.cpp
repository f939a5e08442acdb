/*
 * Turns the active table into the five XML parts of a spreadsheet package. Each part is built as a
 * string, encoded as UTF-8 and added to a ZipPackageWriter under a fixed path, and the file is
 * saved after the last one. The parts refer to one another by those paths and by relationship ids,
 * so a path or id changed in one builder must change in the others. The worksheet part collects
 * the positions that may hold text, sorts them and streams rows and cells into one buffer.
 */
#include "ImportExport/XLSXWorkbookWriter.h"

#include "ImportExport/DelimitedTextParser.h"
#include "ImportExport/SheetExportText.h"
#include "ImportExport/SpreadsheetFileError.h"
#include "ImportExport/XmlText.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz {

namespace {

const QString xmlDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
const QString contentTypesNamespace = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
const QString packageRelationshipsNamespace
    = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString officeDocumentType
    = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
// Bound to the r prefix in the workbook part; the relationship parts themselves use
// packageRelationshipsNamespace, and the two are not interchangeable.
const QString relationshipsNamespace
    = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString worksheetType
    = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet");
const QString spreadsheetNamespace = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");

QString lines(const QStringList& parts) { return parts.join(u'\n'); }

// Judges one UTF-16 unit, so both halves of a valid surrogate pair count as forbidden here;
// validSheetName copies whole pairs before it asks.
bool isForbiddenInSheetName(QChar c)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    return forbidden.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSurrogate()
        || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF;
}

QString truncated(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    // With length 31 and a high surrogate at index 30, the cut moves back to 30 and the whole pair
    // is dropped.
    qsizetype cut = length;
    if (cut > 0 && text[cut - 1].isHighSurrogate())
        --cut; // never split a surrogate pair
    return text.left(cut);
}

// SpreadsheetML values are decimal numbers; the C reader also takes hexadecimal forms,
// which are written in their decimal spelling instead.
QString numberValueText(const QString& text)
{
    if (!text.contains(u'x') && !text.contains(u'X'))
        return text;
    // A text such as 0x1F, parsed as 31, is written as 31; one that does not parse stays as it is.
    const auto value = NumberText::parseFinite(TextServices::trimmed(text));
    return value ? NumberText::shortestRoundTrip(*value) : text;
}

// Most cell texts hold nothing to escape; they are copied as they are.
void appendEscaped(QString& out, QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Nothing is appended before the first hit, so the whole text can go through
        // XmlText::escaped. Units from 0xD800 up go there too, which covers surrogates as well as
        // 0xFFFE and 0xFFFF.
        if (u < 0x20 || u == u'&' || u == u'<' || u == u'>' || u == u'"' || u == u'\'' || u >= 0xD800) {
            out.append(XmlText::escaped(text));
            return;
        }
    }
    out.append(text);
}

// The formula test comes first, so a text with a leading "=" is never tried as a number. The "="
// itself is dropped because the file format stores formulas without it: "=A1+1" becomes the
// formula A1+1, with no computed value beside it.
void appendCellXML(QString& out, const QString& columnLetters, qint64 row, const QString& text)
{
    out.append(u"<c r=\"");
    out.append(columnLetters);
    out.append(QString::number(row));
    if (text.startsWith(u'=')) {
        out.append(u"\"><f>");
        appendEscaped(out, QStringView(text).mid(1));
        out.append(u"</f></c>");
    } else if (DelimitedTextParser::readsAsNumber(DelimitedTextParser::trimmedView(text))) {
        out.append(u"\"><v>");
        appendEscaped(out, numberValueText(text));
        out.append(u"</v></c>");
    } else {
        // The string sits inside the cell, so the package needs no shared strings part.
        out.append(u"\" t=\"inlineStr\"><is><t>");
        appendEscaped(out, text);
        out.append(u"</t></is></c>");
    }
}

} // namespace

QString XLSXWorkbookWriter::validSheetName(const QString& name, const QSet<QString>& taken)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            cleaned.append(c);
            cleaned.append(name[++i]);
            continue;
        }
        // Each forbidden unit becomes one underscore, so "a/b" turns into "a_b" and the length
        // stays the same.
        cleaned.append(isForbiddenInSheetName(c) ? QChar(u'_') : c);
    }
    cleaned = TextServices::trimmed(cleaned);
    while (cleaned.startsWith(u'\''))
        cleaned.remove(0, 1);
    // The cut comes before the trailing apostrophes are removed, since shortening can leave an
    // apostrophe as the new last character.
    cleaned = truncated(cleaned, maximumSheetNameLength);
    while (cleaned.endsWith(u'\''))
        cleaned.chop(1);
    if (TextServices::isBlank(cleaned))
        cleaned = QStringLiteral("Sheet1");

    // Both sides are case-folded, so "data" collides with a taken "Data".
    QSet<QString> folded;
    for (const QString& other : taken)
        folded.insert(other.toCaseFolded());
    if (!folded.contains(cleaned.toCaseFolded()))
        return cleaned;
    // The base is shortened to make room for the suffix: a 31-character name keeps 27 characters
    // before " (2)" and again has 31. Each number gives a new candidate and the taken set is
    // finite, so the loop ends.
    for (int number = 2;; ++number) {
        const QString suffix = QStringLiteral(" (%1)").arg(number);
        const QString candidate = truncated(cleaned, maximumSheetNameLength - suffix.size()) + suffix;
        if (!folded.contains(candidate.toCaseFolded()))
            return candidate;
    }
}

// The relationship parts are covered by the rels extension; the workbook and the sheet need an
// override each, whose part name must match the path used in writeParts, with a leading slash.
QString XLSXWorkbookWriter::contentTypesXML()
{
    return lines({
        xmlDeclaration,
        QStringLiteral("<Types xmlns=\"%1\">").arg(contentTypesNamespace),
        QStringLiteral(
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"),
        QStringLiteral("<Default Extension=\"xml\" ContentType=\"application/xml\"/>"),
        QStringLiteral("<Override PartName=\"/xl/workbook.xml\" "
                       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"),
        QStringLiteral("<Override PartName=\"/xl/worksheets/sheet1.xml\" "
                       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"),
        QStringLiteral("</Types>"),
    });
}

// The entry point of the package: a reader starts here to find the workbook part.
QString XLSXWorkbookWriter::packageRelationshipsXML()
{
    return lines({
        xmlDeclaration,
        QStringLiteral("<Relationships xmlns=\"%1\">").arg(packageRelationshipsNamespace),
        QStringLiteral("<Relationship Id=\"rId1\" Type=\"%1\" Target=\"xl/workbook.xml\"/>").arg(officeDocumentType),
        QStringLiteral("</Relationships>"),
    });
}

// The rId1 given to the sheet must be the Id that workbookRelationshipsXML declares. The name is
// escaped here, so callers pass it raw.
QString XLSXWorkbookWriter::workbookXML(const QString& sheetName)
{
    return lines({
        xmlDeclaration,
        QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\">").arg(spreadsheetNamespace, relationshipsNamespace),
        QStringLiteral("<sheets><sheet name=\"") + XmlText::escapedAttribute(sheetName)
            + QStringLiteral("\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"),
        QStringLiteral("</workbook>"),
    });
}

// The target is relative to the folder of the workbook part, so it resolves to
// xl/worksheets/sheet1.xml.
QString XLSXWorkbookWriter::workbookRelationshipsXML()
{
    return lines({
        xmlDeclaration,
        QStringLiteral("<Relationships xmlns=\"%1\">").arg(packageRelationshipsNamespace),
        QStringLiteral("<Relationship Id=\"rId1\" Type=\"%1\" Target=\"worksheets/sheet1.xml\"/>").arg(worksheetType),
        QStringLiteral("</Relationships>"),
    });
}

QString XLSXWorkbookWriter::cellXML(qint64 row, qint64 column, const QString& text)
{
    QString out;
    appendCellXML(out, CellAddress::columnLetters(column), row, text);
    return out;
}

QString XLSXWorkbookWriter::columnXML(qint64 column, const SpreadsheetSheet& table)
{
    const double width = table.columnWidths().value(column, defaultColumnWidth);
    // The default width of 172 gives about 24.57 characters; a width of 40 would give 5.7 and is
    // raised to 8.
    const double characters = std::max(width / 7.0, 8.0);
    const QString n = QString::number(column);
    return QStringLiteral("<col min=\"") + n + QStringLiteral("\" max=\"") + n + QStringLiteral("\" width=\"")
        + NumberText::shortestRoundTrip(characters) + QStringLiteral("\" customWidth=\"1\"/>");
}

QString XLSXWorkbookWriter::worksheetXML(const SpreadsheetSheet& table)
{
    const auto [rowCount, columnCount] = SheetExportText::extent(table);

    // Visit only positions that can have text: stored cells and the data rows of button
    // columns. Walking the whole rectangle would cost rows x columns on sparse tables.
    QList<CellAddress> positions;
    const SpreadsheetSheet::CellMap& cells = table.cells();
    positions.reserve(cells.size());
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        positions.append(it.key());
    const QMap<qint64, SheetColumnType>& types = table.columnTypes();
    for (auto it = types.cbegin(); it != types.cend(); ++it) {
        // A type can be set on a column outside the extent; such columns are left out so that no
        // cell falls outside the dimension written below.
        if (it.value() != SheetColumnType::button || it.key() < 1 || it.key() > columnCount)
            continue;
        // With a header row, row 1 gets no button text of its own; it appears only if a cell is
        // stored there.
        for (qint64 row = table.usesHeaderRow() ? 2 : 1; row <= rowCount; ++row)
            positions.append(CellAddress(row, it.key()));
    }
    // The output loop opens a row element whenever the row number changes, so positions must be
    // grouped by row. A stored cell in a button column is collected twice; sorting puts the two
    // side by side for unique to drop one, or the cell would be written twice.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());

    // One buffer for the whole part: the sheet data of a large table is tens of
    // megabytes, and every extra concatenation would copy it again.
    QString xml;
    // An estimate, not a limit: 1000 positions in 10 columns reserve 48000 + 640 + 512 = 49152
    // characters, and the string still grows if that is too little.
    xml.reserve(positions.size() * 48 + columnCount * 64 + 512);
    xml.append(xmlDeclaration);
    xml.append(u"\n<worksheet xmlns=\"");
    xml.append(spreadsheetNamespace);
    xml.append(u"\">\n<dimension ref=\"A1:");
    xml.append(CellAddress::columnLetters(columnCount));
    xml.append(QString::number(rowCount));
    xml.append(u"\"/>\n<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>\n"
               u"<sheetFormatPr defaultRowHeight=\"15\"/>\n<cols>");
    for (qint64 column = 1; column <= columnCount; ++column)
        xml.append(columnXML(column, table));
    xml.append(u"</cols>\n<sheetData>");

    // Column letters are worked out once per column and reused for the rows that follow.
    QHash<qint64, QString> letters;
    // Rows count from 1, so 0 means that no row element is open.
    qint64 openRow = 0;
    for (const CellAddress& position : positions) {
        const QString text = SheetExportText::cellText(table, position.row, position.column);
        // Skipped before the row is opened, so a row without any text leaves no empty element
        // behind.
        if (text.isEmpty())
            continue;
        if (position.row != openRow) {
            if (openRow != 0)
                xml.append(u"</row>");
            xml.append(u"<row r=\"");
            xml.append(QString::number(position.row));
            xml.append(u"\">");
            openRow = position.row;
        }
        auto columnLetters = letters.constFind(position.column);
        if (columnLetters == letters.constEnd())
            columnLetters = letters.insert(position.column, CellAddress::columnLetters(position.column));
        appendCellXML(xml, *columnLetters, position.row, text);
    }
    // Closes the last row; a table without text never opened one and ends with empty sheet data.
    if (openRow != 0)
        xml.append(u"</row>");
    xml.append(u"</sheetData>\n</worksheet>");
    return xml;
}

// The sheet name is checked against no taken names, as the package holds a single sheet.
void XLSXWorkbookWriter::writeParts(ZipPackageWriter& package, const SpreadsheetSheet& table)
{
    package.add(QStringLiteral("[Content_Types].xml"), contentTypesXML().toUtf8());
    package.add(QStringLiteral("_rels/.rels"), packageRelationshipsXML().toUtf8());
    package.add(QStringLiteral("xl/workbook.xml"), workbookXML(validSheetName(table.name())).toUtf8());
    package.add(QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelationshipsXML().toUtf8());
    package.add(QStringLiteral("xl/worksheets/sheet1.xml"), worksheetXML(table).toUtf8());
}

void XLSXWorkbookWriter::write(const Workbook& workbook, const QString& destinationPath)
{
    ZipPackageWriter package;
    writeParts(package, workbook.activeSheet());
    package.save(destinationPath);
}

} // namespace zavovoz
