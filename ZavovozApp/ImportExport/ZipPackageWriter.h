#pragma once
// Builds a zip archive in memory from named entries and saves it atomically: the file at
// the destination is replaced only once the whole new archive is on disk, so a failed
// save leaves any earlier file as it was. Value type; one thread at a time.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace zavovoz {

class ZipPackageWriter {
public:
    // Entries keep the order of addition; paths use "/".
    void add(const QString& entryPath, const QByteArray& data);

    // The finished archive. Throws SpreadsheetFileError (fileWriteUnknown).
    QByteArray archive() const;
    // Writes the archive to a temporary file beside the destination and renames it over
    // the destination. Throws SpreadsheetFileError (fileWriteUnknown).
    void save(const QString& destinationPath) const;

private:
    QList<QPair<QString, QByteArray>> m_entries;
};

} // namespace zavovoz
