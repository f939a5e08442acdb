/*
 * Opens an archive, judges all of its entries up front and then serves them by path. The
 * constructor fills two maps under the normalised path, one with the entry's index and one with
 * its declared size, and the lookups and reads afterwards go through those maps. Callers must
 * therefore pass paths in normalised form. Reads also share a running count of inflated bytes,
 * which is why a const read changes state.
 */
#include "ImportExport/ZipPackageReader.h"

#include "ImportExport/SpreadsheetFileError.h"

#include <QFileInfo>

#include <zip.h>

namespace zavovoz {

// Held as a member, so the archive is discarded also when the constructor throws after opening it.
struct ZipPackageReader::Handle {
    zip_t* archive = nullptr;
    ~Handle()
    {
        if (archive)
            zip_discard(archive);
    }
};

namespace {

using Kind = SpreadsheetFileError::Kind;

bool isDriveLetterPath(const QString& path) { return path.size() >= 2 && path[1] == u':' && path[0].isLetter(); }

} // namespace

// An empty result is not a refusal: "a/.." gives an empty path, which the constructor takes for a
// folder. "a/../../b" is refused, because the second ".." finds nothing left to remove.
std::optional<QString> ZipPackageReader::normalizedEntryPath(const QString& path)
{
    QString unified = path;
    unified.replace(u'\\', u'/');
    if (unified.startsWith(u'/') || isDriveLetterPath(unified))
        return std::nullopt;
    QStringList kept;
    const QStringList segments = unified.split(u'/');
    for (const QString& segment : segments) {
        if (segment.isEmpty() || segment == u".")
            continue;
        if (segment == u"..") {
            if (kept.isEmpty())
                return std::nullopt;
            kept.removeLast();
            continue;
        }
        kept.append(segment);
    }
    return kept.join(u'/');
}

ZipPackageReader::ZipPackageReader(const QString& filePath)
    : ZipPackageReader(filePath, Limits {})
{
}

ZipPackageReader::ZipPackageReader(const QString& filePath, Limits limits)
    : m_handle(std::make_unique<Handle>())
    , m_filePath(filePath)
    , m_limits(limits)
{
    const QFileInfo info(filePath);
    if (!info.exists())
        throw SpreadsheetFileError(Kind::fileReadNoSuchFile, filePath);
    if (!info.isFile() || !info.isReadable())
        throw SpreadsheetFileError(Kind::fileReadUnknown, filePath);

    int errorCode = 0;
    m_handle->archive = zip_open(QFile::encodeName(filePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode);
    if (!m_handle->archive) {
        if (errorCode == ZIP_ER_NOENT)
            throw SpreadsheetFileError(Kind::fileReadNoSuchFile, filePath);
        if (errorCode == ZIP_ER_OPEN || errorCode == ZIP_ER_READ || errorCode == ZIP_ER_MEMORY)
            throw SpreadsheetFileError(Kind::fileReadUnknown, filePath);
        throw SpreadsheetFileError(Kind::fileReadCorruptFile, filePath);
    }

    const zip_int64_t count = zip_get_num_entries(m_handle->archive, 0);
    if (count < 0)
        throw SpreadsheetFileError(Kind::fileReadCorruptFile, filePath);
    if (count > limits.maximumEntryCount)
        throw SpreadsheetFileError(Kind::archiveTooLarge, filePath);

    // Every name is judged before any entry is used: an archive that tries to leave its
    // folder is hostile or broken, and either way none of it is trusted.
    qint64 total = 0;
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_handle->archive, zip_uint64_t(index), ZIP_FL_ENC_GUESS, &stat) != 0
            || !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
            throw SpreadsheetFileError(Kind::fileReadCorruptFile, filePath);
        const QString rawName = QString::fromUtf8(stat.name);
        const auto name = normalizedEntryPath(rawName);
        if (!name)
            throw SpreadsheetFileError(Kind::archiveEntryOutsideFolder, filePath);
        // Compared unsigned before the cast below, so a huge size cannot turn negative in the sum.
        // With the default limits, two entries of 512 MiB just pass and one more byte is refused.
        if (stat.size > zip_uint64_t(limits.maximumEntrySize))
            throw SpreadsheetFileError(Kind::archiveTooLarge, filePath);
        total += qint64(stat.size);
        if (total > limits.maximumTotalSize)
            throw SpreadsheetFileError(Kind::archiveTooLarge, filePath);
        // The raw name is asked because normalising drops the trailing slash: "xl/" becomes "xl".
        // Folder sizes have been counted by now.
        if (name->isEmpty() || rawName.endsWith(u'/') || rawName.endsWith(u'\\'))
            continue; // folder entry
        // When two names normalise alike, such as "a/b" and "a\b", the first keeps the path.
        if (!m_indexByPath.contains(*name)) {
            m_indexByPath.insert(*name, index);
            m_sizeByPath.insert(*name, qint64(stat.size));
        }
    }
}

// Defaulted here because unique_ptr needs the complete Handle to delete it.
ZipPackageReader::~ZipPackageReader() = default;

bool ZipPackageReader::contains(const QString& entryPath) const { return m_indexByPath.contains(entryPath); }

QStringList ZipPackageReader::entryPaths() const
{
    QStringList paths = m_indexByPath.keys();
    paths.sort();
    return paths;
}

QByteArray ZipPackageReader::read(const QString& entryPath) const
{
    const auto found = m_indexByPath.constFind(entryPath);
    if (found == m_indexByPath.constEnd())
        throw SpreadsheetFileError(Kind::fileReadNoSuchFile, m_filePath + u'/' + entryPath);
    const qint64 size = m_sizeByPath.value(entryPath);
    // Reads are counted, not entries: a part named many times would otherwise inflate its
    // declared size again at every naming.
    if (size > m_limits.maximumTotalSize - m_inflatedBytes)
        throw SpreadsheetFileError(Kind::archiveTooLarge, m_filePath);
    // Charged before the entry is opened, so a read that fails still uses up its share. At a limit
    // of 1024 MiB, two reads of a 400 MiB entry leave 224 and a third is refused.
    m_inflatedBytes += size;
    zip_file_t* file = zip_fopen_index(m_handle->archive, zip_uint64_t(*found), 0);
    if (!file)
        throw SpreadsheetFileError(Kind::fileReadCorruptFile, m_filePath);
    // The declared size was checked against the limits; libzip never yields more than
    // it and checks the CRC at the end, so a lying header fails here instead of growing.
    QByteArray data(size, Qt::Uninitialized);
    qint64 done = 0;
    bool failed = false;
    // A read may give fewer bytes than asked, hence the loop; getting nothing before the declared
    // size is reached is a failure.
    while (done < size) {
        const zip_int64_t got = zip_fread(file, data.data() + done, zip_uint64_t(size - done));
        if (got <= 0) {
            failed = true;
            break;
        }
        done += got;
    }
    if (!failed) {
        char probe = 0;
        // One read past the end must give 0; an entry of size zero skips the loop and is first
        // tested here.
        if (zip_fread(file, &probe, 1) != 0)
            failed = true;
    }
    if (zip_fclose(file) != 0)
        failed = true;
    if (failed)
        throw SpreadsheetFileError(Kind::fileReadCorruptFile, m_filePath);
    return data;
}

} // namespace zavovoz
