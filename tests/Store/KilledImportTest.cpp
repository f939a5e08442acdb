// An import of a real CSV file as a new project, in a process of its own that is killed with
// SIGKILL at moments spread over the whole import: after each kill the next start leaves no
// project folder that the library does not name, and every project the library lists is whole.

#include "Persistence/Connections/ProjectDatabase.h"
#include "Persistence/Repository/ProjectCreationMarks.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Support/UuidText.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace zavovoz::testing {
namespace {

constexpr int killedImportRecords = 20'000;
constexpr int killCount = 12;
constexpr int waitMilliseconds = 120'000; // a bound, never a pause

QString writeOrders(const TemporaryFolder& folder)
{
    const QString path = folder.filePath(QStringLiteral("Orders.csv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Order,Customer,Status,Total,Placed,Notes\n");
    for (int i = 1; i <= killedImportRecords; ++i) {
        file.write(QStringLiteral("A-%1,Customer %2,%3,%4.50,2024-%5-%6,\"Left at the door, ring twice (%1)\"\n")
                       .arg(i)
                       .arg(i % 97)
                       .arg(i % 3 == 0 ? QStringLiteral("Shipped") : QStringLiteral("Open"))
                       .arg(i % 500)
                       .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                       .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                       .toUtf8());
    }
    return path;
}

bool waitForLine(QProcess& process, const QByteArray& line)
{
    for (;;) {
        while (process.canReadLine()) {
            if (process.readLine().trimmed() == line)
                return true;
        }
        if (!process.waitForReadyRead(waitMilliseconds))
            return false;
    }
}

class KilledImportTest : public ::testing::Test {
protected:
    QString libraryPath() const { return folder.filePath(QStringLiteral("Library/library.db")); }

    void startImport(QProcess& process) const
    {
        process.start(QStringLiteral(ZAVOVOZ_IMPORT_RUNNER_PATH), { libraryPath(), csv });
        ASSERT_TRUE(process.waitForStarted(waitMilliseconds));
        ASSERT_TRUE(waitForLine(process, "started")) << process.readAllStandardError().toStdString();
    }

    // What the next start finds once it has settled the creations that died with their process.
    void expectEveryFolderListedAndEveryProjectWhole(int kill)
    {
        SCOPED_TRACE(kill);
        ProjectRepository repository(ProjectRepository::Location::libraryFile, libraryPath());
        ProjectCreationMarks::settleUnfinishedCreations(repository);
        QSet<QString> listed;
        for (const ProjectSummary& project : repository.listProjects())
            listed.insert(UuidText::format(project.id));
        const QStringList entries
            = QDir(repository.projectsDirectory())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& entry : entries)
            EXPECT_TRUE(listed.contains(entry)) << "left behind: " << entry.toStdString();

        for (const QString& id : std::as_const(listed)) {
            if (checked.contains(id))
                continue;
            checked.insert(id);
            const QUuid projectID = *UuidText::parse(id);
            const Workbook workbook = repository.loadWorkbook(projectID);
            ASSERT_EQ(workbook.sheets().size(), 1);
            const SpreadsheetSheet& table = workbook.sheets().constFirst();
            // Every record of the file, then the empty rows a new table starts with.
            EXPECT_GE(table.recordIDs().size(), killedImportRecords);
            EXPECT_EQ(table.rawValue(table.firstRecordRow() + killedImportRecords, 1), QString());
            EXPECT_EQ(table.rawValue(table.firstRecordRow(), 1), QStringLiteral("A-1"));
            EXPECT_EQ(table.rawValue(table.firstRecordRow() + killedImportRecords - 1, 6),
                QStringLiteral("Left at the door, ring twice (%1)").arg(killedImportRecords));
            ProjectDatabase database = repository.openProjectDatabase(repository.projectLocation(projectID).dbPath);
            QString integrity;
            database.connection().queryFirst(
                QStringLiteral("PRAGMA integrity_check"), {}, [&](const SqliteRow& row) { integrity = row.text(0); });
            EXPECT_EQ(integrity, QStringLiteral("ok"));
        }
    }

    TemporaryFolder folder;
    QString csv = writeOrders(folder);
    QSet<QString> checked;
};

TEST_F(KilledImportTest, AnImportKilledAtAnyMomentLeavesNoUnlistedFolderAfterTheNextStart)
{
    // One import to its end shows how long one takes here; the kills are spread over that.
    qint64 importMilliseconds = 0;
    {
        QProcess whole;
        startImport(whole);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(waitForLine(whole, "created")) << whole.readAllStandardError().toStdString();
        importMilliseconds = clock.elapsed();
        ASSERT_TRUE(whole.waitForFinished(waitMilliseconds));
        EXPECT_EQ(whole.exitCode(), 0);
    }
    expectEveryFolderListedAndEveryProjectWhole(-1);

    int killedMidway = 0;
    for (int kill = 0; kill < killCount; ++kill) {
        QProcess doomed;
        startImport(doomed);
        const int moment = int(importMilliseconds * kill / killCount);
        if (moment > 0)
            doomed.waitForFinished(moment);
        if (doomed.state() != QProcess::NotRunning) {
            doomed.kill();
            ++killedMidway;
            ASSERT_TRUE(doomed.waitForFinished(waitMilliseconds));
        }
        expectEveryFolderListedAndEveryProjectWhole(kill);
    }
    // Most kills met a running import; the spread is what makes them land at varied steps.
    EXPECT_GE(killedMidway, killCount / 2);
}

} // namespace
} // namespace zavovoz::testing
