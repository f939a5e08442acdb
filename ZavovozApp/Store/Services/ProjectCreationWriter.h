#pragma once
// The background creator of library projects. It keeps the library file of the store's
// repository and, for each creation, opens a repository of its own on it, so a creation never
// holds the main thread's connections. Created by the store, owned by it; its operations are
// called on the main thread and run, in turn, on the writer's one thread.

#include "ImportExport/SpreadsheetFileImport.h"
#include "Model/Workbook.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>
#include <atomic>
#include <functional>
#include <memory>

namespace zavovoz {

class ProjectCreationWriter {
public:
    explicit ProjectCreationWriter(QString storePath);
    // Waits for a creation in progress.
    ~ProjectCreationWriter();
    ProjectCreationWriter(const ProjectCreationWriter&) = delete;
    ProjectCreationWriter& operator=(const ProjectCreationWriter&) = delete;

    const QString& storePath() const { return m_storePath; }

    // Set from any thread to stop the work it was given to; the work then fails with
    // CancellationError and leaves nothing of itself behind. A creation heeds it at every
    // progress report until the library lists the project (its final report, of the whole
    // total), a read until its last report.
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;

    // The new project's identifier, or the repository's failure; the workbook's tables (which
    // the caller's copies share) have their record index built. `onProgress` hears of the
    // cell rows written and then of the work after them (BulkWriteProgress), queued to the
    // thread of `context`, which must outlive the writer.
    QFuture<QUuid> createProject(const Workbook& workbook, QObject* context = nullptr,
        std::function<void(qint64 written, qint64 total)> onProgress = {}, CancelFlag cancel = {});
    // Whether a read builds the record index of each table it read: tables that join the open
    // project come indexed; a new project's are indexed once written, where the index does not
    // add to the write's peak memory.
    enum class RecordIndexes { withRead, afterWrite };
    // The file read as SpreadsheetFileImport reads it (its formulas computed), or its failure.
    // `onRead` hears of the records read and the share of the read done, queued to the thread
    // of `context`.
    QFuture<ImportedSpreadsheet> importFile(const QUrl& url, RecordIndexes indexes, QObject* context = nullptr,
        std::function<void(qint64 records, double share)> onRead = {}, CancelFlag cancel = {});

private:
    QString m_storePath;
    QThreadPool m_executor;
};

} // namespace zavovoz
