// New projects: the destination rule, blank and template projects, projects from a
// workbook, the cloud creation steps, and what happens to a document that is open meanwhile.

#include "CreationFixture.h"

#include "Persistence/Connections/ProjectDatabase.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Services/ProjectCreationError.h"
#include "Store/Structure/TableNaming.h"
#include "Support/ZavovozError.h"

namespace zavovoz::testing {
namespace {

using Destination = ProjectCreationDestination;

class ProjectCreationTest : public CreationFixture {
protected:
    // A library project open in the store with its whole workbook loaded.
    QUuid openProject(const QString& name)
    {
        const QUuid id = repository->createStarterProject(name);
        store->openProject(id, QStringLiteral("Opened project"));
        EXPECT_TRUE(waitUntil([&] { return store->activeProjectID() == id && !store->isFullWorkbookLoading(); }));
        return id;
    }

    QStringList storedTableNames(const QUuid& projectID) const
    {
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
        QStringList names;
        const Workbook loaded = fresh.loadWorkbook(projectID);
        for (const SpreadsheetSheet& table : loaded.sheets())
            names.append(table.name());
        return names;
    }

    static Workbook twoTableWorkbook(const QString& name)
    {
        SpreadsheetSheet orders = ProjectRepository::makeStarterTable();
        orders.setName(QStringLiteral("Orders"));
        orders.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Lamp")));
        SpreadsheetSheet people = ProjectRepository::makeStarterTable();
        people.setName(QStringLiteral("People"));
        return Workbook(1, name, { orders, people }, 0, {}, {});
    }
};

TEST_F(ProjectCreationTest, TheDestinationFollowsTheAccountAndTheRepository)
{
    struct Case {
        const char* name;
        bool processRepository;
        bool loaded;
        bool signedIn;
        std::optional<ZavovozCloudAccount> account;
        std::optional<QString> loadError;
        Destination expected;
    };
    ZavovozCloudAccount team;
    team.organizationName = QStringLiteral("Acme");
    team.onboardingComplete = true;
    ZavovozCloudAccount noTeam = team;
    noTeam.organizationName.reset();
    ZavovozCloudAccount setupNeeded = team;
    setupNeeded.onboardingRequired = true;
    const Case cases[] = {
        { "a scratch repository", false, true, true, team, std::nullopt, Destination::local() },
        { "signed out", true, true, false, std::nullopt, std::nullopt, Destination::local() },
        { "a member of a team", true, true, true, team, std::nullopt, Destination::cloud() },
        { "before the first cloud load", true, false, false, std::nullopt, std::nullopt,
            Destination::blocked(QStringLiteral("Zavovoz is checking your Cloud account. Try again in a moment.")) },
        { "without a team", true, true, true, noTeam, std::nullopt,
            Destination::blocked(QStringLiteral("Create or choose a team to share projects with coworkers.")) },
        { "with setup to finish", true, true, true, setupNeeded, std::nullopt,
            Destination::blocked(QStringLiteral("Finish Cloud setup to share projects with your team.")) },
        { "a session whose account failed to load", true, true, true, std::nullopt, QStringLiteral("Account offline."),
            Destination::blocked(QStringLiteral("Account offline.")) },
        { "a session without an account", true, true, true, std::nullopt, std::nullopt,
            Destination::blocked(QStringLiteral("Zavovoz Cloud is temporarily unavailable.")) },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        signIn->signedIn = test.signedIn;
        identity.setCloudAccount(test.account);
        identity.setHasLoadedInitialCloudData(test.loaded);
        identity.setCloudAccountLoadErrorMessage(test.loadError);
        const std::unique_ptr<SpreadsheetStore> tested = test.processRepository ? creationStore() : makeStore();
        EXPECT_EQ(tested->creation().projectCreationDestination(), test.expected);

        // A refused destination is the alert and nothing else.
        if (test.expected.kind != Destination::Kind::blocked)
            continue;
        tested->creation().createBlankProject();
        EXPECT_EQ(tested->alertMessage(), std::optional<QString>(test.expected.message));
        EXPECT_TRUE(repository->listProjects().isEmpty());
        EXPECT_FALSE(tested->projectLibrary().isProjectCreationInFlight());
        EXPECT_EQ(tested->statusText(), QStringLiteral("Ready"));
    }
}

TEST_F(ProjectCreationTest, BlankProjectsAreNumberedAndOpenWithTheirStatus)
{
    signedOutAndLoaded();
    QStringList titles;
    for (int i = 0; i < 3; ++i) {
        const std::optional<QUuid> before = store->activeProjectID();
        store->creation().createBlankProject();
        // The new project's shell is read off the main thread; it is open once it is in.
        ASSERT_TRUE(waitUntil(
            [&] { return creationEnded() && store->hasActiveDocument() && store->activeProjectID() != before; }));
        ASSERT_TRUE(waitUntil([&] { return !store->isFullWorkbookLoading(); }));
        EXPECT_EQ(store->statusText(), QStringLiteral("New project"));
        titles.append(store->documentTitle());
    }
    const QStringList expected { QStringLiteral("Untitled"), QStringLiteral("Untitled 2"),
        QStringLiteral("Untitled 3") };
    EXPECT_EQ(libraryNames(), expected);
    EXPECT_EQ(titles, expected);
    EXPECT_FALSE(store->alertMessage());
    // The new project heads the library list as the one opened last, once the list read that
    // the open starts off the main thread has landed.
    EXPECT_TRUE(waitUntil([&] {
        const auto& projects = store->projectLibrary().libraryProjects();
        return !projects.isEmpty() && projects.first().id == *store->activeProjectID();
    }));
}

TEST_F(ProjectCreationTest, ASecondRequestWhileOneRunsOrAProjectOpensIsIgnored)
{
    signedOutAndLoaded();
    openProject(QStringLiteral("Alpha"));
    // The open project is closed before the new one opens, so the first creation is still in
    // flight when the second request comes.
    store->creation().createBlankProject();
    EXPECT_TRUE(store->projectLibrary().isProjectCreationInFlight());
    store->creation().createBlankProject();
    store->creation().createProjectFromTemplate(SeededProjectTemplate::eventPlanning);
    ASSERT_TRUE(waitUntil([&] { return creationEnded() && store->statusText() == QStringLiteral("New project"); }));
    EXPECT_EQ(libraryNames(), (QStringList { QStringLiteral("Alpha"), QStringLiteral("Untitled") }));

    store->projectLibrary().setIsProjectOpening(true);
    store->creation().createBlankProject();
    bool answered = false;
    store->creation().createProjectFromWorkbook(
        twoTableWorkbook(QStringLiteral("Shop")), QStringLiteral("Imported Shop"), [&](std::exception_ptr failure) {
            answered = true;
            EXPECT_FALSE(failure);
        });
    EXPECT_TRUE(answered);
    EXPECT_EQ(libraryNames().size(), 2);
    EXPECT_FALSE(store->alertMessage());
}

TEST_F(ProjectCreationTest, TemplatesAreBuiltByTheProducerInTheLibraryOrForTheCloud)
{
    signedOutAndLoaded();
    store->creation().createProjectFromTemplate(SeededProjectTemplate::contentCalendar);
    ASSERT_TRUE(waitUntil([&] { return creationEnded() && store->hasActiveDocument(); }));
    EXPECT_EQ(store->statusText(), QStringLiteral("Created Content Calendar"));
    EXPECT_EQ(libraryNames(), QStringList { QStringLiteral("Content Calendar") });
    EXPECT_EQ(storedTableNames(*store->activeProjectID()),
        (QStringList { QStringLiteral("Content Calendar Items"), QStringLiteral("Content Calendar Notes") }));

    // For the cloud the template is built in a scratch repository: the library stays as it was.
    teamMember();
    const std::unique_ptr<SpreadsheetStore> cloud = creationStore();
    cloud->creation().createSalesCRMProject();
    EXPECT_EQ(cloud->statusText(), QStringLiteral("Creating Cloud project"));
    ASSERT_TRUE(waitUntil([&] { return !cloud->projectLibrary().isProjectCreationInFlight(); }));
    ASSERT_EQ(bridge->creations.size(), 1);
    EXPECT_EQ(bridge->creations.first().name, QStringLiteral("Sales CRM"));
    EXPECT_EQ(bridge->creations.first().status, QStringLiteral("Created Sales CRM in Cloud"));
    EXPECT_EQ(bridge->creations.first().workbook.sheets().size(), 2);
    EXPECT_EQ(bridge->creations.first().workbook.sheets().at(1).name(), QStringLiteral("Sales CRM Notes"));
    EXPECT_EQ(bridge->refreshes, QList<bool> { true });
    EXPECT_EQ(cloud->statusText(), QStringLiteral("Created Sales CRM in Cloud"));
    EXPECT_EQ(libraryNames(), QStringList { QStringLiteral("Content Calendar") });
}

TEST_F(ProjectCreationTest, AFailingProducerIsTheCreationAlert)
{
    signedOutAndLoaded();
    templates->fails = true;
    store->creation().createProjectFromTemplate(SeededProjectTemplate::productRoadmap);
    EXPECT_EQ(store->alertMessage(), std::optional<QString>(QStringLiteral("The project could not be created.")));
    EXPECT_FALSE(store->projectLibrary().isProjectCreationInFlight());
    EXPECT_FALSE(store->hasActiveDocument());

    // The same for the cloud, where the workbook cannot be prepared: nothing is sent.
    teamMember();
    const std::unique_ptr<SpreadsheetStore> cloud = creationStore();
    cloud->creation().createProjectTrackerProject();
    EXPECT_EQ(cloud->alertMessage(), std::optional<QString>(QStringLiteral("The project could not be created.")));
    EXPECT_TRUE(bridge->creations.isEmpty());
    EXPECT_EQ(cloud->statusText(), QStringLiteral("Ready"));

    // A store given no templates refuses them the same way.
    signIn->signedIn = false;
    identity.setCloudAccount(std::nullopt);
    const std::unique_ptr<SpreadsheetStore> bare = builder().processRepository().build();
    bare->creation().createSalesCRMProject();
    EXPECT_EQ(bare->alertMessage(), std::optional<QString>(QStringLiteral("The project could not be created.")));
    EXPECT_TRUE(repository->listProjects().isEmpty());
}

TEST_F(ProjectCreationTest, ACloudCreationThatFailsShowsTheErrorsSentenceAndClearsTheFlag)
{
    struct Case {
        const char* name;
        std::exception_ptr failure;
        QString alert;
    };
    const Case cases[] = {
        { "a typed error",
            std::make_exception_ptr(ZavovozError(QStringLiteral("This project is too large to upload."))),
            QStringLiteral("This project is too large to upload.") },
        { "any other failure", std::make_exception_ptr(std::runtime_error("socket closed")),
            QStringLiteral("The Cloud project could not be created.") },
    };
    teamMember();
    store = creationStore();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        store->setAlertMessage(std::nullopt);
        bridge->failure = test.failure;
        store->creation().createBlankProject();
        ASSERT_TRUE(waitUntil([&] { return !store->projectLibrary().isProjectCreationInFlight(); }));
        EXPECT_EQ(store->alertMessage(), std::optional<QString>(test.alert));
        // The status line is left as the creation set it.
        EXPECT_EQ(store->statusText(), QStringLiteral("Creating Cloud project"));
        EXPECT_TRUE(bridge->refreshes.isEmpty());
    }
    EXPECT_EQ(bridge->creations.last().name, QStringLiteral("Untitled"));
    EXPECT_EQ(bridge->creations.last().status, QStringLiteral("Created Cloud project"));
    EXPECT_EQ(bridge->creations.last().workbook.sheets().size(), 1);
}

TEST_F(ProjectCreationTest, AnOpenProjectIsClosedWithItsSavesFlushedBeforeTheNewOneOpens)
{
    signedOutAndLoaded();
    struct Case {
        const char* name;
        std::function<void(SpreadsheetStore&)> create;
        QString status;
    };
    const Case cases[] = {
        { "a blank project", [](SpreadsheetStore& s) { s.creation().createBlankProject(); },
            QStringLiteral("New project") },
        { "a workbook",
            [](SpreadsheetStore& s) {
                s.creation().createProjectFromWorkbook(
                    twoTableWorkbook(QStringLiteral("Shop")), QStringLiteral("Imported Shop"), {});
            },
            QStringLiteral("Imported Shop") },
    };
    int round = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QUuid old = openProject(QStringLiteral("Old ") + QString::number(++round));
        // An edit the autosave has not written yet.
        ASSERT_EQ(store->tables().renameTable(0, QStringLiteral("Renamed")),
            std::optional<QString>(QStringLiteral("Renamed")));
        test.create(*store);
        ASSERT_TRUE(waitUntil([&] { return creationEnded() && store->statusText() == test.status; }));
        EXPECT_NE(store->activeProjectID(), old);
        EXPECT_EQ(storedTableNames(old), QStringList { QStringLiteral("Renamed") });
        EXPECT_FALSE(store->isDirty());
        EXPECT_FALSE(store->alertMessage());
    }
}

TEST_F(ProjectCreationTest, ANewProjectWhoseShellCannotBeReadLeavesTheOpenDocumentAlone)
{
    signedOutAndLoaded();
    const QUuid old = openProject(QStringLiteral("Alpha"));
    const Workbook before = store->workbook();
    store->creation().createProject(
        QStringLiteral("Ghost"), QStringLiteral("New project"), QStringLiteral("Created Cloud project"),
        [] { return QUuid::createUuid(); }, [] { return DocumentCreation::makeBlankWorkbook(); });
    ASSERT_TRUE(waitUntil([&] { return creationEnded(); }));
    EXPECT_EQ(store->alertMessage(), std::optional<QString>(QStringLiteral("The project could not be opened.")));
    EXPECT_EQ(store->activeProjectID(), old);
    EXPECT_EQ(store->workbook(), before);
    EXPECT_TRUE(store->hasActiveDocument());
}

TEST_F(ProjectCreationTest, AWorkbookBecomesALibraryProjectOpenedAsItWasHeld)
{
    signedOutAndLoaded();
    repository->createStarterProject(QStringLiteral("Shop"));
    std::optional<std::exception_ptr> answer;
    store->creation().createProjectFromWorkbook(twoTableWorkbook(QStringLiteral("Shop")),
        QStringLiteral("Imported Shop"), [&](std::exception_ptr failure) { answer = failure; });
    EXPECT_TRUE(store->projectLibrary().isProjectCreationInFlight());
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_FALSE(store->projectLibrary().isProjectCreationInFlight());
    EXPECT_EQ(store->statusText(), QStringLiteral("Imported Shop"));
    // Opened from the workbook held, under the name the library gave it.
    EXPECT_FALSE(store->isFullWorkbookLoading());
    EXPECT_EQ(store->workbook().name(), QStringLiteral("Shop 2"));
    ASSERT_EQ(store->workbook().sheets().size(), 2);
    EXPECT_EQ(store->workbook().sheets().at(0).rawValue(2, 1), QStringLiteral("Lamp"));
    EXPECT_EQ(storedTableNames(*store->activeProjectID()),
        (QStringList { QStringLiteral("Orders"), QStringLiteral("People") }));
    EXPECT_EQ(libraryNames(), (QStringList { QStringLiteral("Shop"), QStringLiteral("Shop 2") }));
    EXPECT_EQ(store->projectLibrary().libraryProjects().first().id, *store->activeProjectID());
}

TEST_F(ProjectCreationTest, AWorkbookForARefusedDestinationFailsWithItsMessage)
{
    // The account state is still being loaded.
    identity.setHasLoadedInitialCloudData(false);
    std::optional<std::exception_ptr> answer;
    store->creation().createProjectFromWorkbook(twoTableWorkbook(QStringLiteral("Shop")),
        QStringLiteral("Imported Shop"), [&](std::exception_ptr failure) { answer = failure; });
    ASSERT_TRUE(answer && *answer);
    try {
        std::rethrow_exception(*answer);
    } catch (const ProjectCreationError& error) {
        EXPECT_EQ(error.kind(), ProjectCreationError::Kind::destinationRefused);
        EXPECT_EQ(
            error.description(), QStringLiteral("Zavovoz is checking your Cloud account. Try again in a moment."));
    }
    EXPECT_FALSE(store->projectLibrary().isProjectCreationInFlight());
    EXPECT_TRUE(repository->listProjects().isEmpty());
    EXPECT_FALSE(store->alertMessage());
}

TEST_F(ProjectCreationTest, AWorkbookForTheCloudIsSentUnderItsOwnName)
{
    teamMember();
    store = creationStore();
    std::optional<std::exception_ptr> answer;
    store->creation().createProjectFromWorkbook(twoTableWorkbook(QStringLiteral("Shop")),
        QStringLiteral("Imported Shop.csv"), [&](std::exception_ptr failure) { answer = failure; });
    EXPECT_EQ(store->statusText(), QStringLiteral("Creating Cloud project"));
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    ASSERT_EQ(bridge->creations.size(), 1);
    EXPECT_EQ(bridge->creations.first().name, QStringLiteral("Shop"));
    EXPECT_EQ(bridge->creations.first().status, QStringLiteral("Imported Shop.csv in Cloud"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Imported Shop.csv in Cloud"));
    EXPECT_FALSE(store->projectLibrary().isProjectCreationInFlight());
    EXPECT_TRUE(repository->listProjects().isEmpty());
}

} // namespace
} // namespace zavovoz::testing
