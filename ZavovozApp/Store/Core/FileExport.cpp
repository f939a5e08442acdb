#include "Store/Core/FileExport.h"

#include "Store/Core/SpreadsheetStore.h"

#include "ImportExport/DelimitedTextWriter.h"
#include "ImportExport/SheetExportText.h"
#include "ImportExport/SpreadsheetFileError.h"
#include "ImportExport/XLSXWorkbookWriter.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Models/StoreToasts.h"
#include "Store/Services/ContentTypes.h"
#include "Support/Logging.h"
#include "Support/PoolTask.h"

#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

namespace zavovoz {

namespace {

void writeCSV(const SpreadsheetSheet& table, const QString& path)
{
    const QByteArray bytes = DelimitedTextWriter::csvText(SheetExportText::rows(table), QLatin1Char(',')).toUtf8();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw SpreadsheetFileError(SpreadsheetFileError::Kind::fileWriteUnknown, path);
}

} // namespace

FileExport::FileExport(SpreadsheetStore& store)
    : m_store(store)
{
    m_writer.setMaxThreadCount(1);
}

FileExport::~FileExport() { m_writer.waitForDone(); }

QString FileExport::kindWord(FileExportStatus::Kind kind)
{
    return kind == FileExportStatus::Kind::csv ? QStringLiteral("CSV") : QStringLiteral("Excel");
}

void FileExport::exportActiveTable() { chooseFileAndExport(FileExportStatus::Kind::csv); }

void FileExport::exportActiveTableAsXLSX() { chooseFileAndExport(FileExportStatus::Kind::xlsx); }

void FileExport::chooseFileAndExport(FileExportStatus::Kind kind)
{
    const bool csv = kind == FileExportStatus::Kind::csv;
    const QString proposed = m_store.documentTitle() + (csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx"));
    const std::optional<QUrl> url
        = m_store.filePanels().chooseFileToSave(proposed, { csv ? ContentTypes::csv() : ContentTypes::xlsx() });
    if (url)
        exportActiveTable(kind, *url);
}

void FileExport::exportActiveTable(FileExportStatus::Kind kind, const QUrl& url)
{
    // A shell holds only header rows; the file is written from the whole workbook.
    QPointer<SpreadsheetStore> self(&m_store);
    m_store.opening().performWhenWorkbookLoaded([self, this, kind, url] {
        if (self)
            writeSnapshot(kind, url);
    });
}

void FileExport::writeSnapshot(FileExportStatus::Kind kind, const QUrl& url)
{
    // Copies taken now: later edits do not reach the file.
    const Workbook workbook = m_store.workbook();
    const QString path = url.toLocalFile();
    const QUuid id = beginFileExport(kind, QFileInfo(path).fileName());
    QPointer<SpreadsheetStore> self(&m_store);
    PoolTask::run(m_writer, [kind, workbook, path] {
        if (kind == FileExportStatus::Kind::csv)
            writeCSV(workbook.activeSheet(), path);
        else
            XLSXWorkbookWriter::write(workbook, path);
    }).then(&m_store, [self, this, id, kind, url](QFuture<void> written) {
        if (!self)
            return;
        try {
            written.waitForFinished();
        } catch (const std::exception& failure) {
            Logging::warning("SpreadsheetStore",
                kindWord(kind) + QStringLiteral(" export failed: ") + QString::fromUtf8(failure.what()));
            failFileExport(id, kind);
            return;
        }
        finishFileExport(id, kind, url);
    });
}

QUuid FileExport::beginFileExport(FileExportStatus::Kind kind, const QString& fileName)
{
    const QUuid id = m_store.toasts().beginFileExport(kind, fileName);
    m_store.setStatusText(QStringLiteral("Exporting ") + kindWord(kind));
    return id;
}

void FileExport::finishFileExport(const QUuid& id, FileExportStatus::Kind kind, const QUrl& url)
{
    // A newer export has replaced this one: its outcome changes nothing.
    const std::optional<FileExportStatus>& status = m_store.toasts().fileExportStatus();
    if (!status || status->id != id)
        return;
    m_store.toasts().finishFileExport(id, url);
    m_store.setStatusText(QStringLiteral("Exported ") + kindWord(kind));
}

void FileExport::failFileExport(const QUuid& id, FileExportStatus::Kind kind)
{
    const std::optional<FileExportStatus>& status = m_store.toasts().fileExportStatus();
    if (!status || status->id != id)
        return;
    m_store.toasts().failFileExport(id);
    m_store.setStatusText(kindWord(kind) + QStringLiteral(" export failed"));
    m_store.setAlertMessage(QStringLiteral("Zavovoz could not export this ") + kindWord(kind)
        + QStringLiteral(" file. Try another folder or file name."));
}

void FileExport::revealExportedFile(const QUuid& id)
{
    if (const std::optional<QUrl> file = m_store.toasts().exportedFileToReveal(id))
        m_store.filePanels().revealFile(*file);
}

} // namespace zavovoz
