/*
 * Exercises the project cache on real files in a temporary folder: one test follows an entry from
 * absent through saved, loaded and removed, one plants unusable entries, and one loads while a
 * pool thread saves. GoogleTest builds a new fixture for each test, so no entry carries over from
 * one to the next. The fixture's helpers read and write entry files directly, past the cache,
 * which lets the stored format be checked apart from the loader and lets the loader meet bytes
 * that a save would not produce.
 */
#include "Cloud/ZavovozCloudProjectCache.h"
#include "Support/PoolTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>

namespace zavovoz::testing {
namespace {

using namespace zavovoz::cloud;

// This one is all digits, so the file name and projectID expected below do not depend on the
// letter case of a UUID.
const QUuid projectA(QStringLiteral("{11111111-2222-4333-8444-555555555555}"));
const QUuid projectB(QStringLiteral("{66666666-7777-4888-9999-AAAAAAAAAAAA}"));

class CloudProjectCacheTest : public ::testing::Test {
protected:
    static Workbook named(const QString& name)
    {
        Workbook workbook;
        workbook.setName(name);
        return workbook;
    }
    // Replaces the whole entry file, since WriteOnly truncates. QFile does not create parent
    // folders, hence the mkpath. The bytes are flushed when the local file closes on return, so a
    // load right after this sees them all. A failed ASSERT leaves only this helper, not the
    // calling test.
    void writeRaw(const QUuid& id, const QByteArray& bytes)
    {
        QDir().mkpath(cache.cloudProjectCacheDirectory());
        QFile file(cache.entryPath(id));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Uses EXPECT because ASSERT needs a function returning void. A file that is missing or does
    // not parse gives an empty object, so the caller's member checks fail as well.
    QJsonObject entryObject(const QUuid& id)
    {
        QFile file(cache.entryPath(id));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    TemporaryFolder folder;
    // Has to stay below folder: members are initialised in declaration order, and this one takes
    // its path from folder.
    ZavovozCloudProjectCache cache { folder.filePath(QStringLiteral("AppData")) };
};

TEST_F(CloudProjectCacheTest, writesTheBareWorkbookUnderTheProjectsName)
{
    EXPECT_FALSE(cache.loadCachedCloudProject(projectA).has_value());
    EXPECT_FALSE(QFileInfo::exists(cache.cloudProjectCacheDirectory())) << "a missing entry creates nothing";

    const Workbook plan = named(QStringLiteral("Plan"));
    cache.saveCachedCloudProject(projectA, 12, plan);
    EXPECT_TRUE(cache.entryPath(projectA).endsWith(
        QStringLiteral("Cloud/ProjectCache/11111111-2222-4333-8444-555555555555.json")));
    const QJsonObject stored = entryObject(projectA);
    EXPECT_EQ(stored.value("cacheFormatVersion").toInteger(), 1);
    EXPECT_EQ(stored.value("projectSchemaVersion").toInteger(), 5);
    EXPECT_EQ(stored.value("projectID").toString(), QStringLiteral("11111111-2222-4333-8444-555555555555"));
    // The payload is the workbook's own JSON, without the "workbook" wrapper that the cloud
    // snapshot records put around it.
    EXPECT_FALSE(stored.value("payload").toObject().contains("workbook"));
    EXPECT_EQ(stored.value("payload").toObject(), plan.toJson());
    // 7e8 seconds are about 22 years, which puts the bound in early 2023.
    EXPECT_GT(stored.value("savedAt").toDouble(), 7e8) << "seconds since 2001";

    const auto entry = cache.loadCachedCloudProject(projectA);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->version, 12);
    EXPECT_EQ(entry->payload.name(), QStringLiteral("Plan"));

    cache.removeCachedCloudProject(projectA);
    EXPECT_FALSE(QFileInfo::exists(cache.entryPath(projectA)));
    // Removing an entry that is already gone has to be harmless.
    EXPECT_NO_THROW(cache.removeCachedCloudProject(projectA));
    ZavovozCloudProjectCache::removeCloudProjectCache(cache.cloudProjectCacheDirectory());
    EXPECT_FALSE(QFileInfo::exists(cache.cloudProjectCacheDirectory()));
}

// Damaged, foreign and outdated entries read as absent and are deleted, so they are not read again.
TEST_F(CloudProjectCacheTest, dropsEntriesThatCannotBeUsed)
{
    cache.saveCachedCloudProject(projectA, 3, Workbook());
    QFile file(cache.entryPath(projectA));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject good = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    // Alters one member of a valid entry, so each case built with it can be refused for that
    // member alone. insert() replaces the existing value, and a default QJsonValue is null, so the
    // last case stores savedAt as null.
    const auto changed = [&](const char* key, const QJsonValue& value) {
        QJsonObject entry = good;
        entry.insert(QLatin1String(key), value);
        return QJsonDocument(entry).toJson(QJsonDocument::Compact);
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        { "not JSON", "{\"cacheFormatVersion\":1,\"proj" },
        { "another project's entry", changed("projectID", QStringLiteral("11111111-2222-4333-8444-555555555556")) },
        { "version 0", changed("version", 0) },
        { "format 2", changed("cacheFormatVersion", 2) },
        { "schema 6", changed("projectSchemaVersion", 6) },
        { "no savedAt", changed("savedAt", QJsonValue()) },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Written anew for each case, because the load before it has deleted the file.
        writeRaw(projectA, item.bytes);
        EXPECT_FALSE(cache.loadCachedCloudProject(projectA).has_value());
        EXPECT_FALSE(QFileInfo::exists(cache.entryPath(projectA)));
    }
    // An entry of project A stored under B's name belongs to neither.
    writeRaw(projectB, QJsonDocument(good).toJson());
    EXPECT_FALSE(cache.loadCachedCloudProject(projectB).has_value());
    EXPECT_FALSE(QFileInfo::exists(cache.entryPath(projectB)));
}

// Readers racing a writer see the old entry or the new one, never a part of a file: a torn
// read would decode as damaged and delete the entry.
TEST_F(CloudProjectCacheTest, replacesEntriesWhole)
{
    // Forty names of 2,000 filler characters make an entry of more than 80,000 characters, so that
    // a save takes long enough for reads to fall into it.
    QList<SpreadsheetSheet> sheets;
    for (int index = 0; index < 40; ++index) {
        SpreadsheetSheet sheet;
        sheet.setName(QStringLiteral("Table %1 ").arg(index) + QString(2'000, QLatin1Char('x')));
        sheets.append(sheet);
    }
    Workbook large = named(QStringLiteral("Large"));
    large.setSheets(sheets);
    cache.saveCachedCloudProject(projectA, 1, large);

    // The task captures this flag, the cache and the workbook by reference, so the test may not
    // return before waitForFinished. That is why a failed read breaks out of the loop instead of
    // using ASSERT.
    std::atomic_bool writing { true };
    QFuture<void> writer = PoolTask::run(*QThreadPool::globalInstance(), [&] {
        for (qint64 version = 2; version < 40; ++version)
            cache.saveCachedCloudProject(projectA, version, large);
        writing = false;
    });
    int reads = 0;
    qint64 lastVersion = 1;
    // Reads until the writer is done, and at least five times even if it finishes first.
    while (writing || reads < 5) {
        const auto entry = cache.loadCachedCloudProject(projectA);
        if (!entry) {
            ADD_FAILURE() << "read " << reads << " found no whole entry";
            break;
        }
        // Versions are saved in rising order, so a read may repeat the last one but never go back.
        EXPECT_GE(entry->version, lastVersion);
        lastVersion = entry->version;
        ++reads;
    }
    writer.waitForFinished();
    const auto last = cache.loadCachedCloudProject(projectA);
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->version, 39);
    // Hidden files are listed too, so a leftover whose name starts with a dot would be counted.
    EXPECT_EQ(QDir(cache.cloudProjectCacheDirectory()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary file stays behind";
}

} // namespace
} // namespace zavovoz::testing
