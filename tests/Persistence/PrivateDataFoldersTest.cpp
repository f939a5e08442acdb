#include "Persistence/Repository/AppDataDirectory.h"
#include "Persistence/Repository/AppDataDirectoryError.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Support/PrivateFolder.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zavovoz;

namespace {

// Points the data and temporary folders of this process into a test folder, and back.
class PrivateDataFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : { "XDG_DATA_HOME", "TMPDIR", "ZAVOVOZ_APP_DATA_DIR" })
            saved.append({ name, qEnvironmentVariableIsSet(name), qgetenv(name) });
        qunsetenv("ZAVOVOZ_APP_DATA_DIR");
        AppDataDirectory::setOverridePath(std::nullopt);
        QDir().mkpath(base.filePath("tmp"));
        qputenv("TMPDIR", QFile::encodeName(base.filePath("tmp")));
        // A plain file where a folder would have to be made, so nothing can be made below it.
        QFile blocker(base.filePath("blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    void TearDown() override
    {
        for (const Saved& entry : saved) {
            if (entry.wasSet)
                qputenv(entry.name, entry.value);
            else
                qunsetenv(entry.name);
        }
        AppDataDirectory::setOverridePath(std::nullopt);
    }

    static bool closedToOthers(const QString& path)
    {
        struct stat status { };
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
            && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    }

    QStringList temporaryEntries() const
    {
        return QDir(base.filePath("tmp"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    struct Saved {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    QList<Saved> saved;
    zavovoz::testing::TemporaryFolder base;
};

TEST_F(PrivateDataFolders, DataFolderThatCannotBeMadeIsReportedAndNothingGoesToTheTemporaryFolder)
{
    struct Case {
        const char* name;
        bool override;
    };
    for (const Case& setting : { Case { "XDG data folder", false }, Case { "override", true } }) {
        SCOPED_TRACE(setting.name);
        const QString unusable = base.filePath("blocker/data");
        if (setting.override)
            AppDataDirectory::setOverridePath(unusable);
        else
            qputenv("XDG_DATA_HOME", QFile::encodeName(unusable));
        try {
            AppDataDirectory::url();
            ADD_FAILURE() << "a data folder was handed out";
        } catch (const AppDataDirectoryError& error) {
            EXPECT_EQ(error.failure(), AppDataDirectoryError::Case::notCreated);
            EXPECT_TRUE(error.description().startsWith("The application data folder could not be created at "))
                << error.description().toStdString();
        }
        // The library on the default folder: no repository, no project, nothing elsewhere.
        EXPECT_THROW(ProjectRepository repository, AppDataDirectoryError);
        EXPECT_EQ(temporaryEntries(), QStringList());
        AppDataDirectory::setOverridePath(std::nullopt);
    }
}

TEST_F(PrivateDataFolders, NewDataFolderAndTemporaryRepositoryAreClosedToOtherUsers)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(base.filePath("data")));
    EXPECT_EQ(AppDataDirectory::url(), base.filePath("data/Zavovoz"));
    EXPECT_TRUE(closedToOthers(base.filePath("data/Zavovoz")));

    ProjectRepository repository(ProjectRepository::Location::temporaryFolder);
    ASSERT_TRUE(repository.temporaryRootPath());
    EXPECT_TRUE(repository.temporaryRootPath()->startsWith(base.filePath("tmp/ZavovozRepository-")));
    EXPECT_TRUE(closedToOthers(*repository.temporaryRootPath()));
}

TEST_F(PrivateDataFolders, PlantedNameIsNeverFollowed)
{
    QDir().mkpath(base.filePath("victim"));
    ASSERT_TRUE(QFile::link(base.filePath("victim"), base.filePath("tmp/planted-link")));
    QFile(base.filePath("tmp/planted-file")).open(QIODevice::WriteOnly);
    QDir().mkpath(base.filePath("tmp/planted-folder"));

    for (const char* name : { "planted-link", "planted-file", "planted-folder" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(PrivateFolder::create(base.filePath(QStringLiteral("tmp/") + name)));
    }
    EXPECT_TRUE(QDir(base.filePath("victim")).isEmpty());
    EXPECT_TRUE(PrivateFolder::create(base.filePath("tmp/fresh")));
    EXPECT_TRUE(closedToOthers(base.filePath("tmp/fresh")));
}

} // namespace
