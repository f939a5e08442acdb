#include "CloudBridgeFixture.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Stored/RowReaders.h"
#include "Store/Cloud/StoreCloudAccount.h"
#include "Store/Core/DocumentCreation.h"

#include <QJsonDocument>

namespace zavovoz::testing {
namespace {

class CloudSharingTest : public CloudBridgeFixture {
protected:
    void SetUp() override
    {
        CloudBridgeFixture::SetUp();
        answerBootstrap();
        answerProjects({});
        ASSERT_TRUE(waitUntil([&] { return identity.cloudAccount() && accountRefreshSettled(); }, 10000));
    }
    void createLocalProject()
    {
        store->creation().createBlankProject();
        ASSERT_TRUE(waitUntil(
            [&] {
                return store->hasActiveDocument() && store->activeProjectID() && !store->isFullWorkbookLoading()
                    && store->workbook().activeSheet().recordsLoaded();
            },
            10000));
    }
    cloud::ZavovozCloudProjectAccessEntry person(const QString& email)
    {
        cloud::ZavovozCloudProjectAccessEntry entry;
        entry.email = email;
        entry.userId = email;
        entry.role = QStringLiteral("editor");
        return entry;
    }
};

TEST_F(CloudSharingTest, AManagerSeesTheSharingListsAndAViewerAsksForNothing)
{
    const QUuid id = openServiceProject(true, true);
    ASSERT_TRUE(waitUntil([&] { return !store->cloudSession().isCloudSharingLoading(); }, 10000));
    server.sharing[id].access = { person(QStringLiteral("ana@example.com")) };
    store->cloudBridge().loadCloudSharing();
    EXPECT_TRUE(store->cloudSession().isCloudSharingLoading());
    ASSERT_TRUE(waitUntil([&] { return !store->cloudSession().isCloudSharingLoading(); }, 10000));
    ASSERT_EQ(store->cloudSession().activeCloudProjectCollaborators().size(), 1);
    EXPECT_EQ(store->cloudSession().activeCloudProjectCollaborators().first().email, QStringLiteral("ana@example.com"));

    const QUuid viewed = openServiceProject(false, false);
    const QString sharingPath = FakeCloudProjectService::projectPath(viewed) + QStringLiteral("/collaborators");
    store->cloudBridge().loadCloudSharing();
    EXPECT_FALSE(store->cloudSession().isCloudSharingLoading());
    EXPECT_TRUE(store->cloudSession().activeCloudProjectCollaborators().isEmpty());
    pump(100);
    EXPECT_EQ(requestsTo("GET", sharingPath), 0);
}

TEST_F(CloudSharingTest, AFailedSharingLoadSaysWhy)
{
    const QUuid id = openServiceProject();
    // The opening loads the lists itself; the refusal is for the load asked for here.
    ASSERT_TRUE(waitUntil([&] { return !store->cloudSession().isCloudSharingLoading(); }, 10000));
    server.refuseNext(id, "GET", QStringLiteral("/collaborators"), { 500, QStringLiteral("internal"), QString() });
    store->cloudBridge().loadCloudSharing();
    ASSERT_TRUE(waitUntil([&] { return !store->cloudSession().isCloudSharingLoading(); }, 10000));
    // The service's empty message leaves the operation's own sentence.
    EXPECT_TRUE(store->cloudSession().cloudSharingErrorMessage().has_value());
}

TEST_F(CloudSharingTest, AnInvitationIsSentTrimmedAndReplacesTheLists)
{
    const QUuid id = openServiceProject();
    const QString path = FakeCloudProjectService::projectPath(id) + QStringLiteral("/invitations");
    std::optional<bool> sent;
    store->cloudAccount().inviteCloudCollaborator(
        QStringLiteral(" \n\t "), ZavovozCloudProjectRole::editor, [&](bool value) { sent = value; });
    EXPECT_EQ(sent, false);

    sent.reset();
    store->cloudAccount().inviteCloudCollaborator(
        QStringLiteral("  bo@example.com\n"), ZavovozCloudProjectRole::viewer, [&](bool value) { sent = value; });
    ASSERT_TRUE(waitUntil([&] { return sent.has_value(); }, 10000));
    EXPECT_TRUE(*sent);
    const auto requests = server.requestsTo(path);
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(FakeCloudServer::plainBody(requests.first())).object();
    EXPECT_EQ(body.value(QStringLiteral("email")).toString(), QStringLiteral("bo@example.com"));
    EXPECT_EQ(body.value(QStringLiteral("role")).toString(), QStringLiteral("viewer"));
    ASSERT_EQ(store->cloudSession().activeCloudProjectInvitations().size(), 1);
    EXPECT_EQ(store->statusText(), QStringLiteral("Project invitation sent"));
}

TEST_F(CloudSharingTest, TheShareCommandExplainsWhatIsMissingFirst)
{
    createLocalProject();
    std::optional<QString> message;
    const auto share = [&] {
        message.reset();
        store->cloudSession().setCloudAuthPresentation(std::nullopt);
        bridge().shareActiveProjectToCloud(
            [&](std::optional<cloud::ZavovozCloudProjectEnvelope>, std::optional<QString> why) { message = why; });
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString message;
        std::optional<ZavovozCloudAuthPresentationMode> sheet;
    };
    ZavovozCloudAccount notSetUp = *identity.cloudAccount();
    notSetUp.onboardingComplete = false;
    const ZavovozCloudAccount ready = *identity.cloudAccount();
    for (const Case& c : {
             Case { "signed out", [&] { cloudSignIn->signedIn = false; },
                 QStringLiteral("Sign in to Zavovoz Cloud first."), ZavovozCloudAuthPresentationMode::signIn },
             Case { "not set up",
                 [&] {
                     cloudSignIn->signedIn = true;
                     identity.setCloudAccount(notSetUp);
                 },
                 QStringLiteral("Finish Cloud setup first."), ZavovozCloudAuthPresentationMode::setup },
             Case { "already in the cloud",
                 [&] {
                     identity.setCloudAccount(ready);
                     openCloudProject();
                 },
                 QStringLiteral("This project is already in Zavovoz Cloud."), std::nullopt },
         }) {
        SCOPED_TRACE(c.name);
        c.arrange();
        share();
        EXPECT_EQ(message, c.message);
        const auto& presentation = store->cloudSession().cloudAuthPresentation();
        EXPECT_EQ(presentation.has_value(), c.sheet.has_value());
        if (presentation && c.sheet) {
            EXPECT_EQ(presentation->mode, *c.sheet);
            EXPECT_EQ(presentation->nextIntent, QStringLiteral("share-active-project"));
        }
    }
    ASSERT_TRUE(store->cloudSession().cloudToast());
    EXPECT_EQ(store->cloudSession().cloudToast()->message, QStringLiteral("This project is already in Zavovoz Cloud"));
    EXPECT_EQ(store->cloudSession().cloudToast()->tone, ZavovozCloudToast::Tone::info);
    EXPECT_EQ(requestsTo("POST", QStringLiteral("/api/v1/projects")), 0);
}

TEST_F(CloudSharingTest, MovingALocalProjectUploadsItsSavedStateAndOpensTheCloudProject)
{
    createLocalProject();
    const QUuid localID = *store->activeProjectID();
    store->editing().setCellValue(QStringLiteral("Moved along"), ViewCell(2, 1));
    ASSERT_TRUE(waitUntil(
        [&] { return store->workbook().activeSheet().rawValue(2, 1) == QStringLiteral("Moved along"); }, 10000))
        << store->statusText().toStdString();
    std::optional<cloud::ZavovozCloudProjectEnvelope> created;
    std::optional<QString> failure;
    bool done = false;
    bridge().shareActiveProjectToCloud(
        [&](std::optional<cloud::ZavovozCloudProjectEnvelope> envelope, std::optional<QString> why) {
            created = envelope;
            failure = why;
            done = true;
        });
    EXPECT_TRUE(store->cloudSession().isZavovozCloudSyncing());
    ASSERT_TRUE(waitUntil([&] { return done; }, 20000));
    ASSERT_FALSE(failure) << failure->toStdString();
    ASSERT_TRUE(created && server.createdProject);
    EXPECT_EQ(created->project.id, *server.createdProject);
    // The edit made just before the move is in the upload.
    EXPECT_EQ(
        server.project(*server.createdProject).snapshot.sheets().first().rawValue(2, 1), QStringLiteral("Moved along"));
    ASSERT_TRUE(store->cloudSession().activeZavovozCloudProject());
    EXPECT_EQ(store->cloudSession().activeZavovozCloudProject()->id, *server.createdProject);
    EXPECT_EQ(store->statusText(), QStringLiteral("Moved project to Zavovoz Cloud"));
    EXPECT_FALSE(store->cloudSession().isZavovozCloudSyncing());
    ASSERT_TRUE(store->cloudSession().cloudToast());
    EXPECT_EQ(store->cloudSession().cloudToast()->message, QStringLiteral("Project moved to Zavovoz Cloud"));
    // The local project stays as the cloud project's backup.
    const QString cloudID = repository->readLibrary([&](SqliteConnection& library) {
        QString value;
        library.queryFirst(QStringLiteral("SELECT cloud_project_id FROM projects WHERE id = ?"),
            { SqlValue::uuid(localID) },
            [&](const SqliteRow& row) { value = RowReaders::rowString(row, 0).value_or(QString()); });
        return value;
    });
    EXPECT_EQ(QUuid(cloudID), *server.createdProject);
}

TEST_F(CloudSharingTest, ANewProjectMadeInTheCloudOpensInTheWindow)
{
    std::optional<std::exception_ptr> failure;
    store->cloudBridge().createCloudProject(QStringLiteral("Plan"), tasksWorkbook(),
        QStringLiteral("Created cloud project"), [&](std::exception_ptr why) { failure = why; });
    ASSERT_TRUE(waitUntil([&] { return failure.has_value(); }, 10000));
    EXPECT_FALSE(*failure);
    ASSERT_TRUE(server.createdProject);
    EXPECT_EQ(server.project(*server.createdProject).summary.name, QStringLiteral("Plan"));
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto& open = store->cloudSession().activeZavovozCloudProject();
            return open && open->id == *server.createdProject;
        },
        10000));
    EXPECT_EQ(store->statusText(), QStringLiteral("Created cloud project"));

    // A refusal reaches the caller and opens nothing.
    failure.reset();
    server.refuseNextCreation({ 403, QStringLiteral("forbidden"), QStringLiteral("No more projects.") });
    store->cloudBridge().createCloudProject(
        QStringLiteral("Other"), tasksWorkbook(), QString(), [&](std::exception_ptr why) { failure = why; });
    ASSERT_TRUE(waitUntil([&] { return failure.has_value(); }, 10000));
    EXPECT_TRUE(*failure);
    EXPECT_EQ(store->cloudSession().activeZavovozCloudProject()->id, *server.createdProject);
}

TEST_F(CloudSharingTest, AMoveTheServiceRefusesShowsItsMessageAndKeepsTheLocalProject)
{
    struct Case {
        int status;
        QString shown;
    };
    createLocalProject();
    const QUuid localID = *store->activeProjectID();
    for (const Case& c : { Case { 429, QStringLiteral("Too many projects today.") },
             Case { 500, QStringLiteral("This project could not be moved to Cloud.") } }) {
        SCOPED_TRACE(c.status);
        reportedFailures.clear();
        server.refuseNextCreation({ c.status, QStringLiteral("refused"), QStringLiteral("Too many projects today.") });
        std::optional<QString> failure;
        bool done = false;
        store->cloudBridge().moveActiveProjectToCloud([&](std::optional<QString> why) {
            failure = why;
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return done; }, 20000));
        EXPECT_EQ(failure, c.shown);
        EXPECT_EQ(store->alertMessage(), c.shown);
        EXPECT_FALSE(store->cloudSession().cloudToast());
        EXPECT_FALSE(store->cloudSession().isZavovozCloudSyncing());
        EXPECT_EQ(store->activeProjectID(), localID);
        EXPECT_FALSE(store->cloudSession().activeZavovozCloudProject());
        // Every failed move is counted once, whatever the service said.
        const QList<QStringList> counted { { QStringLiteral("cloud"), QStringLiteral("cloud_project_migration"),
            QStringLiteral("error") } };
        EXPECT_EQ(reportedFailures, counted);
    }
}

TEST_F(CloudSharingTest, AMoveWhoseLibraryMarkFailsMakesNoSecondCloudCopyWhenRetried)
{
    createLocalProject();
    const QUuid localID = *store->activeProjectID();
    const auto execute = [&](const QString& sql) {
        repository->withLibraryTransaction([&](SqliteConnection& library) { return library.execute(sql, {}); });
    };
    execute(QStringLiteral("CREATE TRIGGER refuse_cloud_mark BEFORE UPDATE OF cloud_project_id ON projects "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const auto move = [&] {
        std::optional<QString> failure;
        bool done = false;
        store->cloudBridge().moveActiveProjectToCloud([&](std::optional<QString> why) {
            failure = why;
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }, 20000));
        return failure;
    };
    EXPECT_EQ(move(), QStringLiteral("This project could not be moved to Cloud."));
    ASSERT_TRUE(server.createdProject);
    const QUuid cloudID = *server.createdProject;
    EXPECT_EQ(store->activeProjectID(), localID);
    EXPECT_FALSE(store->cloudSession().activeZavovozCloudProject());

    execute(QStringLiteral("DROP TRIGGER refuse_cloud_mark"));
    EXPECT_EQ(move(), std::nullopt);
    EXPECT_EQ(requestsTo("POST", QStringLiteral("/api/v1/projects")), 1);
    ASSERT_TRUE(store->cloudSession().activeZavovozCloudProject());
    EXPECT_EQ(store->cloudSession().activeZavovozCloudProject()->id, cloudID);
    const QString marked = repository->readLibrary([&](SqliteConnection& library) {
        QString value;
        library.queryFirst(QStringLiteral("SELECT cloud_project_id FROM projects WHERE id = ?"),
            { SqlValue::uuid(localID) },
            [&](const SqliteRow& row) { value = RowReaders::rowString(row, 0).value_or(QString()); });
        return value;
    });
    EXPECT_EQ(QUuid(marked), cloudID);
}

} // namespace
} // namespace zavovoz::testing
