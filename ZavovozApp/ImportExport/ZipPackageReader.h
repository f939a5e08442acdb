#pragma once
// Read-only access to the entries of a zip archive, by their paths inside it.
// Opening checks every entry name and the declared sizes before anything is read, so a
// hostile archive is refused as a whole. Owns its libzip handle; one thread at a time.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zavovoz {

class ZipPackageReader {
public:
    struct Limits {
        qint64 maximumEntryCount = 10000;
        qint64 maximumEntrySize = qint64(512) * 1024 * 1024;
        qint64 maximumTotalSize = qint64(1024) * 1024 * 1024;
    };

    // Throws SpreadsheetFileError: fileReadNoSuchFile, fileReadCorruptFile (not a zip
    // archive), fileReadUnknown, archiveEntryOutsideFolder, archiveTooLarge.
    explicit ZipPackageReader(const QString& filePath, Limits limits);
    explicit ZipPackageReader(const QString& filePath);
    ~ZipPackageReader();
    ZipPackageReader(const ZipPackageReader&) = delete;
    ZipPackageReader& operator=(const ZipPackageReader&) = delete;

    // Entry paths use "/" and never start with it; folders are not listed.
    bool contains(const QString& entryPath) const;
    QStringList entryPaths() const;
    // The whole uncompressed entry. Throws fileReadNoSuchFile for a missing entry,
    // fileReadCorruptFile when it does not decompress or check out, and archiveTooLarge when
    // the bytes inflated by all reads of this reader together would pass the total limit.
    QByteArray read(const QString& entryPath) const;

    // "a/./b/../c" -> "a/c"; backslashes become "/"; none when the path leaves the root.
    static std::optional<QString> normalizedEntryPath(const QString& path);

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QHash<QString, qint64> m_indexByPath;
    QHash<QString, qint64> m_sizeByPath;
    QString m_filePath;
    Limits m_limits;
    mutable qint64 m_inflatedBytes = 0;
};

} // namespace zavovoz
