/*
 * Writes packages with ZipPackageWriter into a temporary folder and opens them with
 * ZipPackageReader, so the two are tested as a pair; files the writer would not produce are made
 * by changing bytes on disk. Failures arrive as exceptions, which errorKind turns into values to
 * compare. Unacceptable paths, sizes and structure are refused while the reader is constructed,
 * but damage inside an entry shows only when that entry is read. The last test makes a save fail
 * part-way and checks that the destination and the writer both survive it.
 */
#include "ImportExport/SpreadsheetFileError.h"
#include "ImportExport/ZipPackageReader.h"
#include "ImportExport/ZipPackageWriter.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace zavovoz;
using Kind = SpreadsheetFileError::Kind;

namespace {

// ASSERT_TRUE returns from this helper only, so the calling test goes on with the failure
// recorded. The file closes on return, which puts the bytes on disk before the caller opens it.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives no value when f returns normally, so comparing the result with a Kind fails if nothing was
// thrown. Exceptions of other types pass through.
template <typename F> std::optional<Kind> errorKind(F&& f)
{
    try {
        f();
    } catch (const SpreadsheetFileError& error) {
        return error.kind();
    }
    return std::nullopt;
}

TEST(ZipPackage, WritesAndReadsEntries)
{
    zavovoz::testing::TemporaryFolder folder;
    ZipPackageWriter writer;
    writer.add("a.xml", "<a/>");
    writer.add("xl/worksheets/sheet1.xml", QByteArray(100000, 'x'));
    writer.save(folder.filePath("p.zip"));

    ZipPackageReader reader(folder.filePath("p.zip"));
    EXPECT_EQ(reader.entryPaths(), (QStringList { "a.xml", "xl/worksheets/sheet1.xml" }));
    EXPECT_EQ(reader.read("a.xml"), "<a/>");
    EXPECT_EQ(reader.read("xl/worksheets/sheet1.xml").size(), 100000);
    EXPECT_EQ(errorKind([&] { reader.read("missing.xml"); }), Kind::fileReadNoSuchFile);
}

TEST(ZipPackage, NormalizesEntryPaths)
{
    // The dot is dropped and ".." cancels "worksheets", which leaves xl/sheet.xml. In the refused
    // xl/../../evil.xml, the first ".." uses up "xl" and the second would climb above the package
    // root.
    EXPECT_EQ(ZipPackageReader::normalizedEntryPath("xl/./worksheets/../sheet.xml"), "xl/sheet.xml");
    EXPECT_EQ(ZipPackageReader::normalizedEntryPath("xl\\worksheets\\s.xml"), "xl/worksheets/s.xml");
    EXPECT_FALSE(ZipPackageReader::normalizedEntryPath("../evil.xml"));
    EXPECT_FALSE(ZipPackageReader::normalizedEntryPath("xl/../../evil.xml"));
    EXPECT_FALSE(ZipPackageReader::normalizedEntryPath("/etc/passwd"));
    EXPECT_FALSE(ZipPackageReader::normalizedEntryPath("C:/x.xml"));
}

TEST(ZipPackage, RefusesHostileAndBrokenArchives)
{
    zavovoz::testing::TemporaryFolder folder;
    // Returns the full path so the result can go straight to the reader. The packages share one
    // folder, so each call uses its own name.
    const auto package = [&](const QString& name, const QList<QPair<QString, QByteArray>>& entries) {
        ZipPackageWriter writer;
        for (const auto& [path, data] : entries)
            writer.add(path, data);
        writer.save(folder.filePath(name));
        return folder.filePath(name);
    };
    EXPECT_EQ(errorKind([&] {
        ZipPackageReader r(package("up.zip", { { "ok.xml", "x" }, { "../evil.xml", "x" } }));
    }),
        Kind::archiveEntryOutsideFolder);
    EXPECT_EQ(errorKind([&] {
        ZipPackageReader r(package("abs.zip", { { "/tmp/evil.xml", "x" } }));
    }),
        Kind::archiveEntryOutsideFolder);

    // Three one-byte entries break only the count limit. Two entries of 900 bytes each pass the
    // limit of 1000 but add up to 1800, over the total of 1500. The single entry of 5000 is over
    // both size limits, counted unpacked.
    ZipPackageReader::Limits small;
    small.maximumEntryCount = 2;
    small.maximumEntrySize = 1000;
    small.maximumTotalSize = 1500;
    EXPECT_EQ(errorKind([&] {
        ZipPackageReader r(package("many.zip", { { "a", "1" }, { "b", "2" }, { "c", "3" } }), small);
    }),
        Kind::archiveTooLarge);
    // Highly compressible content: tiny on disk, large when unpacked.
    EXPECT_EQ(errorKind([&] {
        ZipPackageReader r(package("bomb.zip", { { "a", QByteArray(5000, '0') } }), small);
    }),
        Kind::archiveTooLarge);
    EXPECT_EQ(errorKind([&] {
        ZipPackageReader r(package("sum.zip", { { "a", QByteArray(900, '0') }, { "b", QByteArray(900, '0') } }), small);
    }),
        Kind::archiveTooLarge);

    writeBytes(folder.filePath("text.zip"), "this is not a zip archive");
    EXPECT_EQ(errorKind([&] { ZipPackageReader r(folder.filePath("text.zip")); }), Kind::fileReadCorruptFile);
    writeBytes(folder.filePath("empty.zip"), "");
    EXPECT_EQ(errorKind([&] { ZipPackageReader r(folder.filePath("empty.zip")); }), Kind::fileReadCorruptFile);
    EXPECT_EQ(errorKind([&] { ZipPackageReader r(folder.filePath("absent.zip")); }), Kind::fileReadNoSuchFile);

    // Truncated archive: the central directory is gone.
    const QByteArray whole = readBytes(package("whole.zip", { { "a.xml", QByteArray(3000, 'a') } }));
    // A zip archive is located through the index at its end, so the first half is unreadable even
    // though it begins like a sound package.
    writeBytes(folder.filePath("cut.zip"), whole.left(whole.size() / 2));
    EXPECT_EQ(errorKind([&] { ZipPackageReader r(folder.filePath("cut.zip")); }), Kind::fileReadCorruptFile);

    // Damaged compressed data: opening works, reading the entry fails its check.
    QByteArray damaged
        = readBytes(package("crc.zip", { { "a.xml", "The quick brown fox jumps over the lazy dog. 0123456789" } }));
    // A local file header has 30 fixed bytes followed by the name, here 5 bytes, so without an
    // extra field the entry's data starts at 35 and byte 40 lies inside it. XOR with a nonzero
    // value is certain to change the byte.
    damaged[40] = char(damaged[40] ^ 0x5A);
    writeBytes(folder.filePath("bad.zip"), damaged);
    EXPECT_EQ(errorKind([&] {
        ZipPackageReader r(folder.filePath("bad.zip"));
        r.read("a.xml");
    }),
        Kind::fileReadCorruptFile);
}

TEST(ZipPackage, FailedSaveLeavesTheEarlierFile)
{
    zavovoz::testing::TemporaryFolder folder;
    const QString destination = folder.filePath("export.zip");
    writeBytes(destination, "earlier export");

    ZipPackageWriter writer;
    // The package must stay larger than the 50000-byte limit set below, so the content has to
    // resist compression. A generator with a fixed seed gives the same bytes on each run, and its
    // unsigned arithmetic may wrap.
    QByteArray noise(200000, Qt::Uninitialized);
    quint32 state = 12345;
    for (char& c : noise) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    writer.add("noise.bin", noise);

    // A file-size limit makes the write fail part-way, even for a privileged user.
    rlimit previous {};
    getrlimit(RLIMIT_FSIZE, &previous);
    // By default SIGXFSZ ends the process. Ignoring it before the limit is lowered lets the write
    // return an error that save can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 50000;
    setrlimit(RLIMIT_FSIZE, &limited);
    const auto kind = errorKind([&] { writer.save(destination); });
    // The limit holds for the whole process, so it is restored before anything else is written,
    // including the second save below.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(kind, Kind::fileWriteUnknown);
    EXPECT_EQ(readBytes(destination), "earlier export");
    // The old export must be the only file left: a partly written temporary file would show up in
    // this list.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { "export.zip" });

    // The failed save must leave the writer's entries intact, so the same object can save again
    // once there is room.
    writer.save(destination);
    EXPECT_EQ(ZipPackageReader(destination).read("noise.bin"), noise);
}

} // namespace
