#pragma once
// A start screen on a real store: a library file in the test's temporary folder, an identity
// service the test signs in, the real templates, scripted file panels, and the host's actions
// wired to the store as the main window wires them (the Zad, cloud and settings actions are
// counted instead).

#include "Store/EventLoopWait.h"
#include "Store/ScriptedFilePanels.h"
#include "Store/StoreBuilder.h"
#include "Store/StoreFixture.h"

#include "AppServices/Updates/UpdateController.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "StartScreen/EmptyStateView.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Core/GoogleSheetImport.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Templates/BuiltInProjectTemplates.h"

#include <QAbstractButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace zavovoz::testing {

class NoUpdater final : public SoftwareUpdater {
public:
    void start() override { }
    bool isStarted() const override { return false; }
    bool automaticallyChecksForUpdates() const override { return false; }
    void checkForUpdateInformation() override { }
    void checkForUpdates() override { }
    bool canCheckForUpdates() const override { return false; }
};

class EmptyStateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        repository = StoreBuilder::library(folder);
        store = StoreBuilder(*repository, identity)
                    .signIn(signIn)
                    .templates(std::make_shared<BuiltInProjectTemplates>())
                    .filePanels(panels)
                    .build();
    }
    void TearDown() override
    {
        view.reset();
        // Projects opened by a test finish their loads before the store goes.
        waitUntil([&] { return !store->isFullWorkbookLoading() && !store->projectLibrary().isProjectOpening(); });
    }

    // Signed out, with the first cloud load done.
    void signedOutAndLoaded() { identity.setHasLoadedInitialCloudData(true); }
    // Signed in as a member of a team that finished its setup.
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

    EmptyStateActions storeActions()
    {
        EmptyStateActions actions;
        SpreadsheetStore* s = store.get();
        actions.newAction = [s] { s->creation().createBlankProject(); };
        actions.salesCRMAction = [s] { s->creation().createSalesCRMProject(); };
        actions.projectManagementAction = [s] { s->creation().createProjectTrackerProject(); };
        actions.seededTemplateAction = [this, s](SeededProjectTemplate seeded) {
            seededPicks.append(seeded);
            s->creation().createProjectFromTemplate(seeded);
        };
        actions.openAction = [s] { s->creation().chooseFileForNewProject(); };
        actions.googleSheetsImportAction = [s](const QString& link, EmptyStateActions::Completion done) {
            s->googleSheetImport().importGoogleSheet(link, std::move(done));
        };
        actions.openSavedAction = [s](const StartScreenItem& item) { s->openStartScreenItem(item); };
        actions.deleteSavedAction = [s](const StartScreenItem& item) { s->deleteProject(item); };
        actions.retrySavedAction = [](const StartScreenItem&) {};
        actions.cloudSetupAction = [this] { ++cloudSetups; };
        actions.settingsAction = [this] { ++settingsShown; };
        actions.startWithZadAction = [this] { ++zadStarts; };
        actions.dropImportAction = [this, s](const QUrl& url) {
            drops.append(url);
            s->creation().importFileAsNewProject(url);
        };
        return actions;
    }

    // The start screen as the host builds it from the store now, shown at the window's size.
    EmptyStateView& showView(QSize size = QSize(1180, 760))
    {
        const EmptyStateInputs inputs = EmptyStateView::inputsFromStore(*store);
        view = std::make_unique<EmptyStateView>(*store, updates, inputs.cloudItems, inputs.localItems,
            inputs.cloudStatus, inputs.isLoading, inputs.openingProjectID, storeActions());
        view->resize(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }
    // What the host does after the store's lists changed.
    void rerender()
    {
        view->setInputs(EmptyStateView::inputsFromStore(*store));
        settle();
    }
    // Widgets the screen replaced are gone and the new ones shown (both happen on a later turn).
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Library projects of these names, the store's list refreshed.
    void addProjects(const QStringList& names)
    {
        for (const QString& name : names)
            repository->createStarterProject(name);
        store->opening().scheduleDeferredStartScreenRefresh();
        const qsizetype expected = repository->listProjects().size();
        ASSERT_TRUE(waitUntil([&] { return store->projectLibrary().libraryProjects().size() == expected; }));
    }
    QStringList libraryNames() const
    {
        QStringList names;
        for (const ProjectSummary& project : repository->listProjects())
            names.append(project.name);
        names.sort();
        return names;
    }

    template <class Widget = QWidget> Widget* find(const QString& name) const
    {
        return view ? view->findChild<Widget*>(name) : nullptr;
    }
    // A visible child of that name (hidden leftovers of an older render do not count).
    QWidget* shown(const QString& name) const
    {
        if (!view)
            return nullptr;
        settle();
        for (QWidget* widget : view->findChildren<QWidget*>(name))
            if (widget->isVisibleTo(view.get()))
                return widget;
        return nullptr;
    }
    static void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    TemporaryFolder folder;
    std::unique_ptr<ProjectRepository> repository;
    CloudIdentityModel identity;
    std::shared_ptr<SwitchableSignIn> signIn = std::make_shared<SwitchableSignIn>();
    std::shared_ptr<ScriptedFilePanels> panels = std::make_shared<ScriptedFilePanels>();
    std::unique_ptr<SpreadsheetStore> store;
    UpdateController updates { { QStringLiteral("zavovoz") },
        [](SoftwareUpdaterDelegate&) { return std::make_unique<NoUpdater>(); } };
    std::unique_ptr<EmptyStateView> view;

    QList<SeededProjectTemplate> seededPicks;
    QList<QUrl> drops;
    int cloudSetups = 0;
    int settingsShown = 0;
    int zadStarts = 0;
};

} // namespace zavovoz::testing
