#pragma once
// Exporting the active table of the open project as a CSV or an XLSX file: the save panel,
// the export status the toast shows, and the write on a background thread from a copy of the
// table or workbook. Every record is written: while the whole workbook of a project opened
// from its shell is still loading, the export waits for it.
// Owned by its store; main thread only (the write runs on the export's own thread).

#include "Store/Models/FileExportStatus.h"

#include <QThreadPool>
#include <QUrl>
#include <QUuid>

namespace zavovoz {

class SpreadsheetStore;

class FileExport {
public:
    explicit FileExport(SpreadsheetStore& store);
    // Waits for a write in progress.
    ~FileExport();
    FileExport(const FileExport&) = delete;
    FileExport& operator=(const FileExport&) = delete;

    // Through a save panel proposing the document title with ".csv" / ".xlsx".
    void exportActiveTable();
    void exportActiveTableAsXLSX();
    // The step after the panel: the active table written to `url` in the format of `kind`.
    void exportActiveTable(FileExportStatus::Kind kind, const QUrl& url);
    // Shows the written file of the export `id` while its toast is still shown.
    void revealExportedFile(const QUuid& id);

    // "CSV" or "Excel".
    static QString kindWord(FileExportStatus::Kind kind);

private:
    void chooseFileAndExport(FileExportStatus::Kind kind);
    void writeSnapshot(FileExportStatus::Kind kind, const QUrl& url);
    QUuid beginFileExport(FileExportStatus::Kind kind, const QString& fileName);
    void finishFileExport(const QUuid& id, FileExportStatus::Kind kind, const QUrl& url);
    void failFileExport(const QUuid& id, FileExportStatus::Kind kind);

    SpreadsheetStore& m_store;
    QThreadPool m_writer;
};

} // namespace zavovoz
