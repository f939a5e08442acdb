/*
 * Checks where the application puts its data and who else may read it, on real folders below a
 * temporary one. The fixture points the process there and puts the environment back afterwards. A
 * test picks a location through a variable or the override path, asks for the data folder or opens
 * a repository, and then reads permission bits or looks for entries where none belong.
 * Environment, override path and umask belong to the whole process, so these tests cannot run side
 * by side in one process, and loops reset the overrides after each case.
 */
#include "Persistence/Repository/AppDataDirectory.h"
#include "Persistence/Repository/AppDataDirectoryError.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Support/PrivateFolder.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zavovoz;

namespace {

// Points the data and temporary folders of this process into a test folder, and back.
class PrivateDataFolders : public ::testing::Test {
protected:
    // Saves the variables before it changes any, then drops both overrides so that a test starts
    // with neither in force. TMPDIR moves into the test folder too, so that anything put in the
    // temporary folder can be seen there.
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

    // Runs after a failed assertion as well, so one failing test does not leave the process
    // pointed at its folder.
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

    // Runs with the usual umask, which leaves new folders and files readable by everyone.
    struct UsualUmask {
        // With 022 a folder asked for with mode 0777 ends up 0755 and a file asked for with 0666
        // ends up 0644. The old mask returns with the destructor, also when an ASSERT leaves the
        // test early.
        UsualUmask()
            : previous(::umask(022))
        {
        }
        ~UsualUmask() { ::umask(previous); }
        mode_t previous;
    };

    // Every folder from `top` down and every file in them: the ones open to others.
    static QStringList openToOthers(const QString& top)
    {
        QStringList open;
        const auto check = [&](const QString& path) {
            struct stat status { };
            // A path that cannot be read counts as open, so a missing folder fails the test
            // instead of passing it. Mode 0755 leaves 055 under the mask and is listed, while 0700
            // and 0600 leave nothing. lstat looks at a link itself, not at its target.
            if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || (status.st_mode & (S_IRWXG | S_IRWXO)))
                open.append(path);
        };
        check(top);
        // Hidden and System bring in dot files and broken links, which a plain listing would leave
        // out.
        QDirIterator it(
            top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            check(it.next());
        return open;
    }

    static bool closedToOthers(const QString& path)
    {
        struct stat status { };
        // A link fails here even when it leads to a closed folder, because lstat does not follow
        // it and S_ISDIR is then false.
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
        // Kept beside the value because qgetenv returns an empty array both for an unset variable
        // and for an empty one.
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
        // A path below a plain file cannot be made by any user, whereas missing write permission
        // would not stop a suite that runs as root.
        const QString unusable = base.filePath("blocker/data");
        if (setting.override)
            AppDataDirectory::setOverridePath(unusable);
        else
            qputenv("XDG_DATA_HOME", QFile::encodeName(unusable));
        // Caught by hand rather than with EXPECT_THROW, since the kind of failure and its text are
        // checked too.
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
        // The temporary folder was empty after SetUp, so any entry now would be a fallback made by
        // one of the two calls above.
        EXPECT_EQ(temporaryEntries(), QStringList());
        AppDataDirectory::setOverridePath(std::nullopt);
    }
}

TEST_F(PrivateDataFolders, NewDataFolderAndTemporaryRepositoryAreClosedToOtherUsers)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(base.filePath("data")));
    // Neither data nor the folder below it exists yet, so the closed folder checked next is one
    // that this call made.
    EXPECT_EQ(AppDataDirectory::url(), base.filePath("data/Zavovoz"));
    EXPECT_TRUE(closedToOthers(base.filePath("data/Zavovoz")));

    ProjectRepository repository(ProjectRepository::Location::temporaryFolder);
    // Stops the test here, because the next lines dereference the optional.
    ASSERT_TRUE(repository.temporaryRootPath());
    EXPECT_TRUE(repository.temporaryRootPath()->startsWith(base.filePath("tmp/ZavovozRepository-")));
    EXPECT_TRUE(closedToOthers(*repository.temporaryRootPath()));
}

TEST_F(PrivateDataFolders, EveryDataFolderIsMadeClosedToOthersWithItsDatabasesPrivate)
{
    const UsualUmask umask;
    struct Case {
        const char* name;
        QString top; // the first folder the case creates
        // Sets the process-wide location before open builds the repository. The last case leaves
        // it empty, as it hands its library path to the repository directly.
        std::function<void()> choose;
        std::function<std::unique_ptr<ProjectRepository>()> open;
    };
    const auto onDefault = [] { return std::make_unique<ProjectRepository>(); };
    // The two override paths lie two levels below top, so the folders made on the way are checked
    // too: env and env/nested as well as env/nested/data.
    const Case cases[] = {
        { "environment override", base.filePath("env"),
            [&] { qputenv("ZAVOVOZ_APP_DATA_DIR", QFile::encodeName(base.filePath("env/nested/data"))); }, onDefault },
        { "override", base.filePath("set"),
            [&] { AppDataDirectory::setOverridePath(base.filePath("set/nested/data")); }, onDefault },
        { "XDG data folder", base.filePath("xdg"),
            [&] { qputenv("XDG_DATA_HOME", QFile::encodeName(base.filePath("xdg/share"))); }, onDefault },
        { "library file of a verification root", base.filePath("root"), [] {},
            [&] {
                AppDataDirectory::privateFolder(base.filePath("root"));
                return std::make_unique<ProjectRepository>(
                    ProjectRepository::Location::libraryFile, base.filePath("root/Library/library.db"));
            } },
    };
    for (const Case& setting : cases) {
        SCOPED_TRACE(setting.name);
        setting.choose();
        {
            const std::unique_ptr<ProjectRepository> repository = setting.open();
            // Proves that the repository took the chosen location; otherwise the checks below
            // would look at the wrong folder. The added slash keeps a sibling such as "settings"
            // from matching "set".
            ASSERT_TRUE(repository->libraryPath().startsWith(setting.top + QLatin1Char('/')));
            repository->createBlankProject();
            // Checked while the repository is still open, so that files SQLite keeps beside a
            // database only during use are covered as well.
            EXPECT_EQ(openToOthers(setting.top), QStringList());
        }
        // The folders and files as they stay once the connections are closed.
        EXPECT_EQ(openToOthers(setting.top), QStringList());
        // Without a database file among the entries, the permission checks above would have proved
        // nothing about databases.
        EXPECT_TRUE(
            QDirIterator(setting.top, { QStringLiteral("*.db") }, QDir::Files, QDirIterator::Subdirectories).hasNext());
        qunsetenv("ZAVOVOZ_APP_DATA_DIR");
        AppDataDirectory::setOverridePath(std::nullopt);
    }
}

TEST_F(PrivateDataFolders, DataFolderThatIsALinkOrAnotherUsersIsRefusedAndNothingIsWrittenThere)
{
    QDir().mkpath(base.filePath("victim"));
    QDir().mkpath(base.filePath("xdg"));
    ASSERT_TRUE(QFile::link(base.filePath("victim"), base.filePath("planted")));
    ASSERT_TRUE(QFile::link(base.filePath("victim"), base.filePath("xdg/Zavovoz")));
    // A folder of another user: one made and given away when the suite runs as root, else
    // the root folder, which is root's.
    QString foreign = QStringLiteral("/");
    // For root the folder "/" would be its own, so a foreign one has to be made, and giving a
    // folder away takes root's rights anyway.
    if (::geteuid() == 0) {
        foreign = base.filePath("foreign");
        QDir().mkpath(foreign);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    }
    struct Case {
        const char* name;
        std::function<void()> choose;
        // The path the error has to name. In the XDG case this is the link below the folder that
        // was set, not that folder itself.
        QString refused;
    };
    const Case cases[] = {
        { "environment override that is a link",
            [&] { qputenv("ZAVOVOZ_APP_DATA_DIR", QFile::encodeName(base.filePath("planted"))); },
            base.filePath("planted") },
        { "override that is a link", [&] { AppDataDirectory::setOverridePath(base.filePath("planted")); },
            base.filePath("planted") },
        { "override of another user's", [&] { AppDataDirectory::setOverridePath(foreign); }, QDir::cleanPath(foreign) },
        { "XDG data folder whose Zavovoz is a link",
            [&] { qputenv("XDG_DATA_HOME", QFile::encodeName(base.filePath("xdg"))); }, base.filePath("xdg/Zavovoz") },
    };
    for (const Case& setting : cases) {
        SCOPED_TRACE(setting.name);
        setting.choose();
        try {
            AppDataDirectory::url();
            ADD_FAILURE() << "a data folder was handed out";
        } catch (const AppDataDirectoryError& error) {
            EXPECT_EQ(error.failure(), AppDataDirectoryError::Case::notPrivate);
            EXPECT_EQ(error.description(),
                QStringLiteral("The application data folder ") + setting.refused
                    + QStringLiteral(" is a symbolic link or belongs to another user. Zavovoz keeps projects only "
                                     "in a folder of your own; remove it or choose another folder."));
        }
        EXPECT_THROW(ProjectRepository repository, AppDataDirectoryError);
        // Code that asks for a folder directly, without url(), has to meet the same refusal.
        EXPECT_THROW(AppDataDirectory::privateFolder(setting.refused), AppDataDirectoryError);
        // Both links lead to this folder, so anything written through either of them would show up
        // here.
        EXPECT_TRUE(QDir(base.filePath("victim")).isEmpty());
        qunsetenv("ZAVOVOZ_APP_DATA_DIR");
        AppDataDirectory::setOverridePath(std::nullopt);
    }
    // Only the folder made above can be expected to be empty; "/" never is.
    if (::geteuid() == 0) {
        EXPECT_TRUE(QDir(foreign).isEmpty());
    }
}

TEST_F(PrivateDataFolders, LegacyFolderIsTakenOverClosedOnlyWhenItIsARealFolderOfTheUsers)
{
    const UsualUmask umask;
    // A link planted at the legacy name stays where it is and leads nowhere.
    QDir().mkpath(base.filePath("victim"));
    QDir().mkpath(base.filePath("linked"));
    ASSERT_TRUE(QFile::link(base.filePath("victim"), base.filePath("linked/Brisol")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(base.filePath("linked")));
    // The new folder has to be made beside the link, not by renaming the link or following it.
    EXPECT_EQ(AppDataDirectory::url(), base.filePath("linked/Zavovoz"));
    EXPECT_TRUE(closedToOthers(base.filePath("linked/Zavovoz")));
    EXPECT_TRUE(QFileInfo(base.filePath("linked/Brisol")).isSymLink());
    {
        // Opened and closed once, so that the check of the link's target covers the repository's
        // constructor and not url() alone.
        const ProjectRepository repository;
    }
    EXPECT_TRUE(QDir(base.filePath("victim")).isEmpty());

    // A real legacy folder, open as earlier versions made it, is moved and closed.
    QDir().mkpath(base.filePath("real/Brisol/Library"));
    // An empty file is enough, since the test only looks for it under the new name and never opens
    // it as a database.
    QFile(base.filePath("real/Brisol/Library/library.db")).open(QIODevice::WriteOnly);
    // Set outright, so that the folder surely starts open and its closed state after the move is
    // the work of url().
    ASSERT_EQ(::chmod(QFile::encodeName(base.filePath("real/Brisol")).constData(), 0755), 0);
    qputenv("XDG_DATA_HOME", QFile::encodeName(base.filePath("real")));
    // The variable changed within the same process, so an answer remembered from the first half
    // would fail here.
    EXPECT_EQ(AppDataDirectory::url(), base.filePath("real/Zavovoz"));
    EXPECT_TRUE(closedToOthers(base.filePath("real/Zavovoz")));
    EXPECT_TRUE(QFileInfo::exists(base.filePath("real/Zavovoz/Library/library.db")));
    // The old name has to be gone: the folder is moved, not copied.
    EXPECT_FALSE(QFileInfo::exists(base.filePath("real/Brisol")));
}

TEST_F(PrivateDataFolders, PlantedNameIsNeverFollowed)
{
    QDir().mkpath(base.filePath("victim"));
    ASSERT_TRUE(QFile::link(base.filePath("victim"), base.filePath("tmp/planted-link")));
    QFile(base.filePath("tmp/planted-file")).open(QIODevice::WriteOnly);
    QDir().mkpath(base.filePath("tmp/planted-folder"));

    // A name that is already taken is refused whatever holds it, even a real folder of the user's
    // own.
    for (const char* name : { "planted-link", "planted-file", "planted-folder" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(PrivateFolder::create(base.filePath(QStringLiteral("tmp/") + name)));
    }
    EXPECT_TRUE(QDir(base.filePath("victim")).isEmpty());
    // A free name in the same parent succeeds, so the refusals above came from the names and not
    // from the parent folder.
    EXPECT_TRUE(PrivateFolder::create(base.filePath("tmp/fresh")));
    EXPECT_TRUE(closedToOthers(base.filePath("tmp/fresh")));
}

} // namespace
