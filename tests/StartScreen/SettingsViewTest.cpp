// The settings page: its texts, the web pages and folder it opens, what showing it asks for,
// and deleting all data from the confirmation to the host's fresh start, checked on disk and
// in every live store.

#include "StartScreenFixture.h"

#include "AppServices/Updates/UpdateController.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Controls/SheetSegmentedControl.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/BusyRetryPolicy.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "StartScreen/OnboardingCompletion.h"
#include "StartScreen/SettingsView.h"
#include "Store/Cloud/CloudAPIBaseURL.h"
#include "Store/Cloud/StoreCloudAccount.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Services/LocalModelServices.h"

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace zavovoz::testing {
namespace {

// A model install that ends only when the test lets it, so the deletion can be watched.
class HeldInstall final : public LocalModelServices {
public:
    bool isInstalling() const override { return true; }
    void cancelInstall() override { ++cancels; }
    void waitForCancelledInstall(std::function<void()> done) override { ended = std::move(done); }
    void refreshInstallState() override { }
    void shutdownWorker(std::function<void()> done) override { done(); }
    int cancels = 0;
    std::function<void()> ended;
};

class CountingUpdater final : public SoftwareUpdater {
public:
    explicit CountingUpdater(int& checks)
        : m_checks(checks)
    {
    }
    void start() override { }
    bool isStarted() const override { return true; }
    bool automaticallyChecksForUpdates() const override { return false; }
    void checkForUpdateInformation() override { }
    void checkForUpdates() override { ++m_checks; }
    bool canCheckForUpdates() const override { return true; }

private:
    int& m_checks;
};

class SettingsViewTest : public StartScreenFixture {
protected:
    std::unique_ptr<SettingsView> makePage(SpreadsheetStore& target)
    {
        SettingsPageInputs inputs;
        inputs.store = &target;
        inputs.closeAction = [this] { ++closes; };
        // The main window's fresh start: onboarding comes back.
        inputs.resetForFreshStartAction = [this] {
            ++freshStarts;
            QSettings settings;
            setHasCompletedOnboarding(settings, false);
        };
        inputs.presentsCloudAuthSheet = false;
        auto page = std::make_unique<SettingsView>(std::move(inputs));
        showAt(*page, { 1180, 760 });
        return page;
    }
    static QString value(QWidget& page, const char* name)
    {
        return page.findChild<SheetLabel*>(QLatin1String(name))->text();
    }
    QStringList projectFiles() const
    {
        QStringList files;
        QDirIterator it(folder.filePath(QStringLiteral("Projects")), { QStringLiteral("*.db") }, QDir::Files,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(it.next());
        }
        return files;
    }
    static QPushButton* confirmationButton(SettingsView& page, const char* name)
    {
        return page.dataResetConfirmation()->findChild<QPushButton*>(QLatin1String(name));
    }

    int closes = 0;
    int freshStarts = 0;
};

TEST_F(SettingsViewTest, BackupCountsAndVersionsReadAsTheUserExpects)
{
    EXPECT_EQ(SettingsView::localBackupsText(0), QStringLiteral("0 local backups"));
    EXPECT_EQ(SettingsView::localBackupsText(1), QStringLiteral("1 local backup"));
    EXPECT_EQ(SettingsView::localBackupsText(2), QStringLiteral("2 local backups"));

    const std::optional<QString> none;
    const QString empty;
    EXPECT_EQ(SettingsView::versionText(QStringLiteral("1.4"), QStringLiteral("212")), QStringLiteral("1.4 (212)"));
    EXPECT_EQ(SettingsView::versionText(QStringLiteral("1.4"), none), QStringLiteral("1.4"));
    EXPECT_EQ(SettingsView::versionText(none, QStringLiteral("212")), QStringLiteral("212"));
    EXPECT_EQ(SettingsView::versionText(empty, QStringLiteral("212")), QStringLiteral("212"));
    EXPECT_EQ(SettingsView::versionText(none, none), QStringLiteral("Unknown"));
}

TEST_F(SettingsViewTest, ThePaddedColumnIsAtMost680WideAndCentredInThePage)
{
    auto page = makePage(*store);
    auto* column = page->findChild<QWidget*>(QStringLiteral("settings-column"));
    ASSERT_NE(column, nullptr);
    for (const int width : { 1180, 720 }) {
        page->resize(width, 760);
        QCoreApplication::processEvents();
        const int viewport = page->viewport()->width();
        const int expected = qMin(680, viewport);
        EXPECT_EQ(column->width(), expected) << width;
        EXPECT_EQ(column->x(), (viewport - expected) / 2) << width;
        // The padding is inside the 680: the cards are 96 narrower.
        EXPECT_EQ(column->layout()->itemAt(0)->geometry().width(), expected - 96) << width;
    }
}

TEST_F(SettingsViewTest, TheAppearanceChoiceAppliesAtOnceAndIsKeptForTheNextStart)
{
    auto page = makePage(*store);
    SheetSegmentedControl* control = page->appearanceControl();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->segments().size(), 3);
    const struct Case {
        int segment;
        const char* label;
        AppearanceMode mode;
        const char* stored;
    } cases[] = {
        { 2, "Dark", AppearanceMode::dark, "dark" },
        { 1, "Light", AppearanceMode::light, "light" },
        { 0, "System", AppearanceMode::system, "system" },
    };
    for (const Case& c : cases) {
        QAbstractButton* segment = control->segments().at(c.segment);
        EXPECT_EQ(segment->text(), QString::fromLatin1(c.label));
        QTest::mouseClick(segment, Qt::LeftButton);
        EXPECT_EQ(Appearance::instance().mode(), c.mode) << c.label;
        EXPECT_EQ(control->selectedIndex(), c.segment) << c.label;
        EXPECT_EQ(
            QSettings().value(QString::fromLatin1(Appearance::settingsKey)).toString(), QString::fromLatin1(c.stored));
    }
    // A change made elsewhere shows on the page.
    Appearance::instance().setMode(AppearanceMode::dark);
    EXPECT_EQ(control->selectedIndex(), 2);
    // With ZAVOVOZ_SCREENSHOT_DIR set, the page is saved there in both looks and sizes.
    if (const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR"); !shots.isEmpty()) {
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
                showAt(*page, size);
                page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
                QTest::qWait(30);
                page->grab().save(QDir(shots).filePath(QStringLiteral("settings-%1-%2x%3.png")
                                                           .arg(Appearance::rawValue(mode))
                                                           .arg(size.width())
                                                           .arg(size.height())));
            }
        }
    }
    Appearance::instance().setMode(AppearanceMode::light);
    QSettings().remove(QString::fromLatin1(Appearance::settingsKey));
}

TEST_F(SettingsViewTest, ShowingThePageCountsTheLibraryAndRefreshesTheAccountEachTime)
{
    repository->createStarterProject(QStringLiteral("One"));
    auto page = makePage(*store);
    EXPECT_EQ(value(*page, "settings-local-backups-value"), QStringLiteral("1 local backup"));
    const int refreshes = cloud.accountRefreshes;
    EXPECT_GE(refreshes, 1);
    EXPECT_EQ(value(*page, "settings-version-value"), SettingsView::versionText());

    repository->createStarterProject(QStringLiteral("Two"));
    page->hide();
    page->show();
    EXPECT_EQ(value(*page, "settings-local-backups-value"), QStringLiteral("2 local backups"));
    EXPECT_EQ(cloud.accountRefreshes, refreshes + 1);

    QTest::mouseClick(page->findChild<SheetButton*>(QStringLiteral("settings-back-button")), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
}

TEST_F(SettingsViewTest, AnUnreadableLibraryCountsNothingAndSaysSo)
{
    repository->createStarterProject(QStringLiteral("Unseen"));
    auto page = makePage(*store);
    // A folder where the library file was: nothing can open it.
    const QString library = repository->libraryPath();
    for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QFile::remove(library + suffix);
    ASSERT_TRUE(QDir().mkpath(library));
    page->handleAppear();
    EXPECT_EQ(value(*page, "settings-local-backups-value"), QStringLiteral("0 local backups"));
    EXPECT_EQ(store->alertMessage(), QStringLiteral("The project library could not be loaded."));
}

TEST_F(SettingsViewTest, TheDashboardPagesAndTheDataFolderOpenOnTheirOwnPaths)
{
    qputenv("ZAVOVOZ_CLOUD_API_BASE_URL", "  http://127.0.0.1:9/ignored?x=1  ");
    signInWith(finishedAccount());
    auto page = makePage(*store);
    struct Case {
        const char* button;
        const char* url;
        const char* status;
    };
    const Case cases[] = {
        { "settings-manage-api-keys-button", "http://127.0.0.1:9/dashboard/api-keys", "Opened Zavovoz Cloud API keys" },
        { "settings-manage-profile-button", "http://127.0.0.1:9/dashboard/profile", "Opened Zavovoz Cloud profile" },
        { "settings-manage-team-button", "http://127.0.0.1:9/dashboard/organization",
            "Opened Zavovoz Cloud organization" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.button);
        auto* button = page->findChild<SheetButton*>(QLatin1String(test.button));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_FALSE(panels->pages.isEmpty());
        EXPECT_EQ(panels->pages.takeLast(), QUrl(QLatin1String(test.url)));
        EXPECT_EQ(store->statusText(), QLatin1String(test.status));
    }
    qunsetenv("ZAVOVOZ_CLOUD_API_BASE_URL");

    QTest::mouseClick(
        page->findChild<SheetButton*>(QStringLiteral("settings-open-backups-folder-button")), Qt::LeftButton);
    ASSERT_EQ(panels->folders.size(), 1);
    EXPECT_EQ(panels->folders.first(), QUrl::fromLocalFile(folder.filePath(QStringLiteral("AppData"))));
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("AppData"))).isDir());
    EXPECT_EQ(store->statusText(), QStringLiteral("Opened project library folder"));
}

TEST_F(SettingsViewTest, TheServiceAddressComesFromTheEnvironmentThenTheSettingsThenTheBuild)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> environment;
        std::optional<QString> setting;
        QUrl page;
    };
    const QUrl builtIn = CloudAPIBaseURL::defaultURL().resolved(QUrl(QStringLiteral("/dashboard/api-keys")));
    const Case cases[] = {
        { "environment first", QByteArray(" https://env.example/base \n"), QStringLiteral("https://set.example"),
            QUrl(QStringLiteral("https://env.example/dashboard/api-keys")) },
        { "a blank environment is passed over", QByteArray("  "), QStringLiteral("https://set.example/x?y=1"),
            QUrl(QStringLiteral("https://set.example/dashboard/api-keys")) },
        { "an unusable setting is passed over", std::nullopt, QStringLiteral("not a url"), builtIn },
        { "nothing given", std::nullopt, std::nullopt, builtIn },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.environment)
            qputenv(CloudAPIBaseURL::environmentVariable, *test.environment);
        else
            qunsetenv(CloudAPIBaseURL::environmentVariable);
        QSettings settings;
        if (test.setting)
            settings.setValue(QLatin1String(CloudAPIBaseURL::settingsKey), *test.setting);
        else
            settings.remove(QLatin1String(CloudAPIBaseURL::settingsKey));
        EXPECT_EQ(StoreCloudAccount::cloudWebPageURL(QStringLiteral("/dashboard/api-keys"), {}), test.page);
    }
    qunsetenv(CloudAPIBaseURL::environmentVariable);
    EXPECT_EQ(StoreCloudAccount::cloudWebPageURL(
                  QStringLiteral("/dashboard/profile"), { { QStringLiteral("from"), QStringLiteral("desktop app") } }),
        CloudAPIBaseURL::defaultURL().resolved(QUrl(QStringLiteral("/dashboard/profile?from=desktop%20app"))));
}

TEST_F(SettingsViewTest, CheckForUpdatesStartsTheUsersOwnCheck)
{
    int checks = 0;
    UpdateController updates({ QStringLiteral("zavovoz") },
        [&](SoftwareUpdaterDelegate&) { return std::make_unique<CountingUpdater>(checks); });
    SettingsPageInputs inputs;
    inputs.store = store.get();
    inputs.updateController = &updates;
    SettingsView page(inputs);
    showAt(page, { 720, 620 });
    QTest::mouseClick(
        page.findChild<SheetButton*>(QStringLiteral("settings-check-for-updates-button")), Qt::LeftButton);
    EXPECT_EQ(checks, 1);
}

TEST_F(SettingsViewTest, CancellingTheConfirmationDeletesNothing)
{
    repository->createStarterProject(QStringLiteral("Kept"));
    auto page = makePage(*store);
    QTest::mouseClick(page->deleteAllButton(), Qt::LeftButton);
    ASSERT_NE(page->dataResetConfirmation(), nullptr);
    EXPECT_TRUE(page->confirmingDataReset());
    EXPECT_EQ(page->dataResetConfirmation()->text(), QStringLiteral("Delete all Zavovoz data on this computer?"));
    QTest::mouseClick(confirmationButton(*page, "settings-delete-all-cancel"), Qt::LeftButton);
    EXPECT_FALSE(page->confirmingDataReset());
    EXPECT_FALSE(page->isResettingAllData());
    EXPECT_TRUE(page->deleteAllButton()->isEnabled());
    EXPECT_EQ(repository->listProjects().size(), 1);
    EXPECT_EQ(projectFiles().size(), 1);
    EXPECT_EQ(freshStarts, 0);
}

TEST_F(SettingsViewTest, DeletingAllDataEmptiesTheDiskAndEveryOpenStoreThenStartsAfresh)
{
    auto install = std::make_shared<HeldInstall>();
    auto settingsStore = screenBuilder().modelInstaller(install).build();
    const QUuid open = repository->createStarterProject(QStringLiteral("Open elsewhere"));
    repository->createStarterProject(QStringLiteral("Closed"));
    openLoaded(open);
    QDir().mkpath(folder.filePath(QStringLiteral("AppData/Models/a-model")));
    {
        QSettings settings;
        setHasCompletedOnboarding(settings, true);
    }
    ASSERT_EQ(projectFiles().size(), 2);

    auto page = makePage(*settingsStore);
    EXPECT_EQ(value(*page, "settings-local-backups-value"), QStringLiteral("2 local backups"));
    QTest::mouseClick(page->deleteAllButton(), Qt::LeftButton);
    QTest::mouseClick(confirmationButton(*page, "settings-delete-all-confirm"), Qt::LeftButton);

    // While the store stops its work the button says so and takes no second run.
    EXPECT_TRUE(page->isResettingAllData());
    EXPECT_EQ(page->deleteAllButton()->text(), QStringLiteral("Deleting..."));
    EXPECT_FALSE(page->deleteAllButton()->isEnabled());
    page->startDataReset();
    QTest::mouseClick(page->deleteAllButton(), Qt::LeftButton);
    EXPECT_EQ(page->dataResetConfirmation(), nullptr);
    EXPECT_EQ(install->cancels, 1);
    ASSERT_TRUE(install->ended);
    install->ended();

    ASSERT_TRUE(waitUntil([&] { return !page->isResettingAllData(); }, 15000));
    EXPECT_EQ(freshStarts, 1);
    EXPECT_FALSE(hasCompletedOnboarding(QSettings()));
    EXPECT_TRUE(repository->listProjects().isEmpty());
    EXPECT_TRUE(projectFiles().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("AppData/Models"))));
    for (SpreadsheetStore* each : { store.get(), settingsStore.get() }) {
        EXPECT_FALSE(each->hasActiveDocument());
        EXPECT_FALSE(each->activeProjectID());
        EXPECT_TRUE(each->projectLibrary().libraryProjects().isEmpty());
    }
    EXPECT_EQ(value(*page, "settings-local-backups-value"), QStringLiteral("0 local backups"));
    EXPECT_EQ(page->deleteAllButton()->text(), QStringLiteral("Delete All App Data"));
    EXPECT_TRUE(page->deleteAllButton()->isEnabled());
    EXPECT_FALSE(settingsStore->alertMessage());
}

TEST_F(SettingsViewTest, AFailedDeletionAlertsAndSkipsTheFreshStart)
{
    repository->createStarterProject(QStringLiteral("Stays"));
    auto page = makePage(*store);
    repository->setBusyRetryPolicy(BusyRetryPolicy { std::chrono::milliseconds(50), std::chrono::milliseconds(10), 3 });
    ProjectRepository holder(ProjectRepository::Location::libraryFile, repository->libraryPath());
    holder.readLibrary([&](SqliteConnection& connection) {
        connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
        page->startDataReset();
        waitUntil([&] { return !page->isResettingAllData(); }, 15000);
        connection.execute(QStringLiteral("ROLLBACK"));
        return 0;
    });
    EXPECT_FALSE(page->isResettingAllData());
    EXPECT_EQ(store->alertMessage(), QStringLiteral("Zavovoz data could not be deleted."));
    EXPECT_EQ(freshStarts, 0);
    EXPECT_EQ(repository->listProjects().size(), 1);
    EXPECT_TRUE(page->deleteAllButton()->isEnabled());
}

// Saves the page for a person to look at, light and dark, in the main window's default size and
// the Settings window's minimum; runs only when ZAVOVOZ_GRAB_DIR names a folder.
TEST_F(SettingsViewTest, GrabLightAndDark)
{
    const QString folder = qEnvironmentVariable("ZAVOVOZ_GRAB_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "ZAVOVOZ_GRAB_DIR is not set";
    grabLightAndDark(folder, QStringLiteral("settings"), { QSize(1180, 760), QSize(720, 620) },
        [&]() -> std::unique_ptr<QWidget> { return makePage(*store); });
}

} // namespace
} // namespace zavovoz::testing
