/*
 * Collects entries, then lets libzip build the archive in a memory buffer whose bytes are copied
 * out and, when saving, written to disk. Nothing is compressed until the archive is asked for, and
 * each request builds it anew from the entries, which stay in place.
 */
#include "ImportExport/ZipPackageWriter.h"

#include "ImportExport/SpreadsheetFileError.h"

#include <QSaveFile>

#include <zip.h>

namespace zavovoz {

namespace {

using Kind = SpreadsheetFileError::Kind;

// Frees whatever libzip still owns when an error path leaves early.
struct SourceGuard {
    zip_source_t* source = nullptr;
    ~SourceGuard()
    {
        if (source)
            zip_source_free(source);
    }
};

struct ArchiveGuard {
    zip_t* archive = nullptr;
    ~ArchiveGuard()
    {
        if (archive)
            zip_discard(archive);
    }
};

} // namespace

void ZipPackageWriter::add(const QString& entryPath, const QByteArray& data) { m_entries.append({ entryPath, data }); }

QByteArray ZipPackageWriter::archive() const
{
    zip_error_t error;
    zip_error_init(&error);
    SourceGuard buffer { zip_source_buffer_create(nullptr, 0, 0, &error) };
    zip_error_fini(&error);
    if (!buffer.source)
        throw SpreadsheetFileError(Kind::fileWriteUnknown);
    // The archive takes a reference on close; ours keeps the bytes readable afterwards.
    zip_source_keep(buffer.source);

    zip_error_init(&error);
    // Declared after buffer, so an early throw discards the archive before our reference to its
    // source goes.
    ArchiveGuard archive { zip_open_from_source(buffer.source, ZIP_TRUNCATE, &error) };
    zip_error_fini(&error);
    if (!archive.archive)
        throw SpreadsheetFileError(Kind::fileWriteUnknown);

    for (const auto& [path, data] : m_entries) {
        // The entry data lives in m_entries until zip_close has read it.
        zip_source_t* entry = zip_source_buffer(archive.archive, data.constData(), zip_uint64_t(data.size()), 0);
        if (!entry)
            throw SpreadsheetFileError(Kind::fileWriteUnknown);
        // Once added, the entry source belongs to the archive; on failure it is still ours to
        // free. Without an overwrite flag a path added twice fails here, so a repeated name ends
        // in a throw.
        const zip_int64_t index = zip_file_add(archive.archive, path.toUtf8().constData(), entry, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(entry);
            throw SpreadsheetFileError(Kind::fileWriteUnknown);
        }
        zip_set_file_compression(archive.archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    }
    // Compressing and writing happen here. A successful close frees the archive, so the guard must
    // forget it below or it would discard freed memory; after a failed close the guard still has
    // to discard it.
    if (zip_close(archive.archive) != 0)
        throw SpreadsheetFileError(Kind::fileWriteUnknown);
    archive.archive = nullptr;

    // The size is asked only after the close, when the buffer holds the finished archive.
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(buffer.source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        throw SpreadsheetFileError(Kind::fileWriteUnknown);
    if (zip_source_open(buffer.source) != 0)
        throw SpreadsheetFileError(Kind::fileWriteUnknown);
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t got = zip_source_read(buffer.source, bytes.data(), stat.size);
    zip_source_close(buffer.source);
    if (got != zip_int64_t(stat.size))
        throw SpreadsheetFileError(Kind::fileWriteUnknown);
    return bytes;
}

void ZipPackageWriter::save(const QString& destinationPath) const
{
    // Built in full first, so a failed build throws before the destination is opened.
    const QByteArray bytes = archive();
    QSaveFile file(destinationPath);
    if (!file.open(QIODevice::WriteOnly))
        throw SpreadsheetFileError(Kind::fileWriteUnknown, destinationPath);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        throw SpreadsheetFileError(Kind::fileWriteUnknown, destinationPath);
    }
    if (!file.commit())
        throw SpreadsheetFileError(Kind::fileWriteUnknown, destinationPath);
}

} // namespace zavovoz
