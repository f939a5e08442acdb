#include "ImportExport/SpreadsheetFileImport.h"

#include "ImportExport/DelimitedScanner.h"
#include "ImportExport/DelimitedTableBuilder.h"
#include "ImportExport/DelimitedTextParser.h"
#include "ImportExport/ImportedFormulas.h"
#include "ImportExport/SpreadsheetFileError.h"
#include "ImportExport/SpreadsheetFileKind.h"
#include "ImportExport/XLSXWorkbookReader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <utility>

namespace zavovoz {

namespace {

// The read of the text and the making of its cells, which go together; the formulas follow.
constexpr double readShare = 0.95;
// A piece's bytes and the bytes still waiting for their line's end are held at once on top of
// the table made so far, at the end of the read as well; a piece of a megabyte reads as fast
// as larger ones.
constexpr qint64 pieceBytes = qint64(1) << 20;

const QString excelNotice = QStringLiteral("This app supports lightweight Excel editing. Some advanced Excel "
                                           "features, including macros, may not be preserved.");

// The file is read and split a piece at a time, each row becoming cells as it ends, so that a
// large file is never held whole, neither as bytes nor as text nor as rows; the fields go from
// the file's bytes to the cells, a short ASCII one with no string made for it. A piece ends
// after a line feed, which is never part of a longer UTF-8 sequence, nor of a "\r\n".
void readDelimitedFile(QFile& file, const QString& path, DelimitedTableBuilder& table,
    const std::function<void(qint64 records, double share)>& report)
{
    const double total = double(std::max<qint64>(1, file.size()));
    std::optional<DelimitedByteScanner> scanner;
    qint64 consumed = 0;
    double pieceShare = 0;
    qsizetype pieceLength = 1;
    bool endsWithDelimiter = false;
    bool atStart = true;
    QChar delimiter = u',';
    const auto scan = [&](QByteArrayView piece) {
        // Text that is not UTF-8 would import with replacement characters in it.
        if (!piece.isValidUtf8())
            throw SpreadsheetFileError(SpreadsheetFileError::Kind::fileReadCorruptFile, path);
        QByteArrayView bytes = piece;
        // A byte order mark opens the text; it is no part of the first field.
        if (std::exchange(atStart, false) && bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
        if (bytes.isEmpty())
            return;
        // Every piece but the last holds far more than the characters the delimiter is sniffed from.
        if (!scanner) {
            delimiter = DelimitedTextParser::sniffDelimiter(bytes);
            scanner.emplace(
                delimiter, true, [&](QList<CellText>& row) { table.addRow(row); },
                [&](qint64 rows) {
                    const double within = double(scanner->position()) / double(pieceLength) * pieceShare;
                    report(std::max<qint64>(0, rows - 1), readShare * (double(consumed) / total + within));
                });
        }
        endsWithDelimiter = bytes.endsWith(char(delimiter.unicode()));
        const QByteArray normalized
            = bytes.contains('\r') ? DelimitedTextParser::withLineFeeds(bytes.toByteArray()) : QByteArray();
        const QByteArrayView lines = normalized.isNull() ? bytes : QByteArrayView(normalized);
        pieceShare = double(piece.size()) / total;
        pieceLength = std::max<qsizetype>(1, lines.size());
        scanner->feed(lines);
        consumed += piece.size();
    };
    QByteArray pending;
    for (;;) {
        const QByteArray block = file.read(pieceBytes);
        if (block.isEmpty())
            break;
        // Only the new bytes are searched, so a long line is not searched again block by block.
        const qsizetype inBlock = block.lastIndexOf('\n');
        pending.append(block);
        if (inBlock < 0)
            continue;
        const qsizetype cut = pending.size() - block.size() + inBlock;
        scan(QByteArrayView(pending).first(cut + 1));
        pending.remove(0, cut + 1);
    }
    if (file.error() != QFileDevice::NoError)
        throw SpreadsheetFileError(SpreadsheetFileError::Kind::fileReadUnknown, path);
    scan(pending);
    if (!scanner)
        scanner.emplace(delimiter, true, [&](QList<CellText>& row) { table.addRow(row); });
    scanner->finish(endsWithDelimiter);
}

} // namespace

ImportedSpreadsheet SpreadsheetFileImport::importSpreadsheetFile(const QUrl& url, const ReadListener& onRead)
{
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    const SpreadsheetFileKind kind = spreadsheetFileKind(url);
    const auto report = [&](qint64 records, double share) {
        if (onRead)
            onRead(records, share);
    };
    if (kind == SpreadsheetFileKind::excelWorkbook) {
        report(0, 0);
        Workbook workbook = XLSXWorkbookReader::read(path);
        qint64 records = 0;
        for (const SpreadsheetSheet& table : workbook.sheets())
            records += table.recordIDs().size();
        report(records, 1);
        return { std::move(workbook), excelNotice };
    }
    // A project document is opened as one, never read as a table.
    if (kind != SpreadsheetFileKind::delimitedText)
        throw SpreadsheetFileError(SpreadsheetFileError::Kind::fileReadUnsupportedScheme, path);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SpreadsheetFileError(file.exists() ? SpreadsheetFileError::Kind::fileReadUnknown
                                                 : SpreadsheetFileError::Kind::fileReadNoSuchFile,
            path);
    DelimitedTableBuilder table;
    readDelimitedFile(file, path, table, report);
    const qint64 records = std::max<qint64>(0, table.rowCount() - 1);
    report(records, readShare);
    Workbook workbook = table.finish(info.completeBaseName());
    // Computed here, as the workbook reader does for its tables, so that the new project
    // stores its formulas with their values and its first row windows show them.
    ImportedFormulas::recalculate(workbook.mutableSheets());
    report(records, 1);
    return { std::move(workbook), std::nullopt };
}

bool SpreadsheetFileImport::isSizeRefusal(const std::exception& failure)
{
    const auto* error = dynamic_cast<const SpreadsheetFileError*>(&failure);
    if (!error)
        return false;
    switch (error->kind()) {
    case SpreadsheetFileError::Kind::tableTooLarge:
    case SpreadsheetFileError::Kind::archiveTooLarge:
    case SpreadsheetFileError::Kind::cellTooLong:
    case SpreadsheetFileError::Kind::tooManySharedStrings:
    case SpreadsheetFileError::Kind::xmlTooComplex:
        return true;
    default:
        return false;
    }
}

} // namespace zavovoz
