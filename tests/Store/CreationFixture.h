#pragma once
// A store on a real library whose new projects follow the destination rule, with a cloud
// bridge that records the creations it is asked for and answers as the test says, and a
// template producer that writes a small two-table project.

#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Context/StoreContext.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Services/ProjectTemplateProducer.h"

#include <QTimer>
#include <exception>

namespace zavovoz::testing {

class RecordingCloudBridge final : public CloudBridge {
public:
    struct Creation {
        QString name;
        Workbook workbook;
        QString status;
    };

    explicit RecordingCloudBridge(StoreContext& store)
        : m_store(store)
    {
    }

    void refreshCloudAccount() override { }
    void presentCloudAuth(ZavovozCloudAuthPresentationMode, const std::optional<QString>&) override { }
    void noteCloudProjectInteraction() override { }
    void ensureCloudEditLock() override { }
    void refreshCloudProjects(CloudListRefresh refresh) override
    {
        refreshes.append(refresh == CloudListRefresh::restart);
    }
    void renameActiveCloudProject(const QString& name) override { renames.append(name); }
    void cloudAuthenticationLostSaveMessage() override { ++authenticationLost; }

    // Answers one turn later, as a request would: the failure set, or the project opened.
    void createCloudProject(const QString& name, const Workbook& workbook, const QString& status,
        std::function<void(std::exception_ptr)> done, const CloudProjectCreationOptions& = {}) override
    {
        creations.append({ name, workbook, status });
        QTimer::singleShot(0, [this, name, status, done] {
            if (!failure) {
                ZavovozCloudActiveProject project;
                project.id = QUuid::createUuid();
                project.name = name;
                project.canEdit = true;
                m_store.cloudSession().setActiveZavovozCloudProject(project);
                m_store.setStatusText(status);
            }
            done(failure);
        });
    }

    std::exception_ptr failure;
    QList<Creation> creations;
    QList<bool> refreshes;
    QStringList renames;
    int authenticationLost = 0;

private:
    StoreContext& m_store;
};

// Each template is a project of two tables named after it, "<title> Items" and "<title> Notes".
class TwoTableTemplates final : public ProjectTemplateProducer {
public:
    QUuid createSalesCRMProject(const ProjectRepository& repository) const override
    {
        return create(QStringLiteral("Sales CRM"), repository);
    }
    QUuid createProjectTrackerProject(const ProjectRepository& repository) const override
    {
        return create(QStringLiteral("Project Tracker"), repository);
    }
    QUuid createProject(SeededProjectTemplate seededTemplate, const ProjectRepository& repository) const override
    {
        return create(title(seededTemplate), repository);
    }
    bool fails = false;

private:
    QUuid create(const QString& name, const ProjectRepository& repository) const
    {
        if (fails)
            throw std::runtime_error("template links could not be written");
        SpreadsheetSheet items = ProjectRepository::makeStarterTable();
        items.setName(name + QStringLiteral(" Items"));
        SpreadsheetSheet notes = ProjectRepository::makeStarterTable();
        notes.setName(name + QStringLiteral(" Notes"));
        return repository.createProject(Workbook(1, name, { items, notes }, 0, {}, {}));
    }
};

class CreationFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = creationStore();
    }

    std::unique_ptr<SpreadsheetStore> creationStore()
    {
        return builder()
            .processRepository()
            .templates(templates)
            .cloudBridge([this](StoreContext& context) {
                auto made = std::make_unique<RecordingCloudBridge>(context);
                bridge = made.get();
                return made;
            })
            .build();
    }

    // Signed out, with the first cloud load done: new projects go to the library.
    void signedOutAndLoaded() { identity.setHasLoadedInitialCloudData(true); }

    // Signed in as a member of a team: new projects go to the cloud.
    void teamMember()
    {
        signIn->signedIn = true;
        ZavovozCloudAccount account;
        account.userEmail = QStringLiteral("ana@example.com");
        account.organizationName = QStringLiteral("Acme");
        account.onboardingComplete = true;
        identity.setCloudAccount(account);
        identity.setHasLoadedInitialCloudData(true);
    }

    QStringList libraryNames() const
    {
        QStringList names;
        for (const ProjectSummary& project : repository->listProjects())
            names.append(project.name);
        names.sort();
        return names;
    }

    // A library project "Plan" of starter tables with these names, open with its whole workbook.
    QUuid openProjectOfTables(const QStringList& tableNames)
    {
        QList<SpreadsheetSheet> tables;
        for (const QString& name : tableNames) {
            SpreadsheetSheet table = ProjectRepository::makeStarterTable();
            table.setName(name);
            tables.append(table);
        }
        const QUuid id = repository->createProject(Workbook(1, QStringLiteral("Plan"), tables, 0, {}, {}));
        store->openProject(id, QStringLiteral("Opened project"));
        EXPECT_TRUE(waitUntil([&] { return store->activeProjectID() == id && !store->isFullWorkbookLoading(); }));
        return id;
    }

    QStringList tableNames() const
    {
        QStringList names;
        for (const SpreadsheetSheet& table : store->workbook().sheets())
            names.append(table.name());
        return names;
    }

    // The store's project saved, then the names of its tables as the file holds them.
    QStringList savedTableNames(const QUuid& id)
    {
        bool saved = false;
        store->saveProject([&] { saved = true; });
        EXPECT_TRUE(waitUntil([&] { return saved; }));
        QStringList stored;
        const Workbook loaded = repository->loadWorkbook(id);
        for (const SpreadsheetSheet& table : loaded.sheets())
            stored.append(table.name());
        return stored;
    }

    bool creationEnded() const
    {
        return !store->projectLibrary().isProjectCreationInFlight() && !store->projectLibrary().isProjectOpening();
    }

    std::shared_ptr<TwoTableTemplates> templates = std::make_shared<TwoTableTemplates>();
    RecordingCloudBridge* bridge = nullptr;
};

} // namespace zavovoz::testing
