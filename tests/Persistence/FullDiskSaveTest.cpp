// A full rewrite on a file system that runs out of space: a small tmpfs of the test's own,
// filled up but for a little, holds the library and the project. The failure names the full
// disk, and the project file keeps what it held. A sandbox that allows no mount skips it.

#include "Persistence/Repository/ProjectRepository.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/mount.h>

using namespace zavovoz;

namespace {

constexpr qint64 recordCount = 10000;

QString partText(qint64 record, qint64 column)
{
    return QStringLiteral("Part %1 detail %2 of a longer text").arg(record).arg(column);
}

// Parts: three text fields, each record's first one filled.
Workbook partsWorkbook()
{
    SpreadsheetSheet table;
    table.setName(QStringLiteral("Parts"));
    table.setUsesHeaderRow(true);
    table.setColumnCountHint(3);
    for (qint64 column = 1; column <= 3; ++column) {
        table.setFieldName(column, QStringLiteral("Field %1").arg(column));
        table.mutableColumnTypes().insert(column, SheetColumnType::text);
    }
    table.setRowCountHint(recordCount + 1);
    for (qint64 record = 1; record <= recordCount; ++record)
        table.mutableCells().insert(CellAddress(record + 1, 1), Cell::fromRawValue(partText(record, 1)));
    table.ensureStableIdentifiers();
    return Workbook(1, QStringLiteral("Parts"), { table }, 0, {}, {});
}

class MountedDisk {
public:
    explicit MountedDisk(const QString& path)
        : m_path(QFile::encodeName(path))
    {
        QDir().mkpath(path);
        m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", 0, "size=24m") == 0;
    }
    ~MountedDisk()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    MountedDisk(const MountedDisk&) = delete;
    MountedDisk& operator=(const MountedDisk&) = delete;
    bool isMounted() const { return m_mounted; }

private:
    QByteArray m_path;
    bool m_mounted = false;
};

// Writes a file until the disk refuses more, then gives back `spare` bytes.
void fillDisk(const QString& path, qint64 spare)
{
    QFile filler(path);
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(64 * 1024, 'x');
    while (filler.write(block) == block.size()) { }
    filler.close();
    ASSERT_TRUE(QFile::resize(path, std::max<qint64>(0, QFileInfo(path).size() - spare)));
}

TEST(FullDiskSave, AFullRewriteOnAFullDiskSaysTheDiskIsFullAndTheFileKeepsWhatItHeld)
{
    zavovoz::testing::TemporaryFolder folder;
    const QString root = folder.filePath(QStringLiteral("disk"));
    const MountedDisk disk(root);
    if (!disk.isMounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    QString failure;
    QUuid projectID;
    {
        ProjectRepository repository(
            ProjectRepository::Location::libraryFile, root + QStringLiteral("/Library/library.db"));
        // The workbook as it was given, so that the rewrite compares it with the rows anew.
        Workbook larger = partsWorkbook();
        projectID = repository.createProject(larger);
        SpreadsheetSheet table = larger.activeSheet();
        for (qint64 record = 1; record <= recordCount; ++record) {
            for (qint64 column = 2; column <= 3; ++column)
                table.mutableCells().insert(
                    CellAddress(record + 1, column), Cell::fromRawValue(partText(record, column)));
        }
        larger.setActiveSheet(table);
        fillDisk(root + QStringLiteral("/filler"), 256 * 1024);
        try {
            repository.saveWorkbookFully(larger, projectID, {});
        } catch (const std::exception& error) {
            failure = ProjectRepository::errorText(error);
        }
        QFile::remove(root + QStringLiteral("/filler"));
        EXPECT_EQ(failure, QStringLiteral("database or disk is full (SQLITE_FULL)"));
    }
    const ProjectRepository reading(
        ProjectRepository::Location::libraryFile, root + QStringLiteral("/Library/library.db"));
    const SpreadsheetSheet stored = reading.loadWorkbook(projectID).activeSheet();
    EXPECT_EQ(stored.rawValue(2, 1), partText(1, 1));
    EXPECT_EQ(stored.rawValue(2, 2), QString());
    EXPECT_EQ(stored.rawValue(recordCount + 1, 3), QString());
}

} // namespace
