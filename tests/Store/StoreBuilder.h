#pragma once
// Builds the stores of the store suites: a library file in the test's temporary folder, and
// a store on it with the services a test swaps in; every service left alone keeps its default.

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/ProjectAutosaveWriter.h"
#include "TestSupport/StoreContextAccess.h"
#include "TestSupport/TemporaryFolder.h"

#include <chrono>
#include <memory>

namespace zavovoz::testing {

class StoreBuilder {
public:
    enum class Recents { off, on };
    // Long waits keep the timers out of a test that saves by hand.
    enum class Autosave { defaultWaits, longWaits };

    StoreBuilder(ProjectRepository& repository, CloudIdentityModel& identity)
        : m_repository(repository)
        , m_identity(identity)
    {
    }

    static std::unique_ptr<ProjectRepository> library(const TemporaryFolder& folder)
    {
        return std::make_unique<ProjectRepository>(
            ProjectRepository::Location::libraryFile, folder.filePath(QStringLiteral("Library/library.db")));
    }

    StoreBuilder& signIn(std::shared_ptr<CloudSignIn> signIn)
    {
        m_services.cloudSignIn = std::move(signIn);
        return *this;
    }
    StoreBuilder& modelInstaller(std::shared_ptr<LocalModelServices> installer)
    {
        m_services.modelInstaller = std::move(installer);
        return *this;
    }
    // The store's background writer is a Writer; `made` points at it once the store is built.
    template <class Writer> StoreBuilder& writer(Writer*& made)
    {
        m_services.makeProjectAutosaveWriter = [&made](const QString& libraryPath) {
            auto writer = std::make_unique<Writer>(libraryPath);
            made = writer.get();
            return writer;
        };
        return *this;
    }
    StoreBuilder& clipboard(std::shared_ptr<Clipboard> clipboard)
    {
        m_services.clipboard = std::move(clipboard);
        return *this;
    }
    StoreBuilder& cloudBridge(std::function<std::unique_ptr<CloudBridge>(StoreContext&)> make)
    {
        m_services.makeCloudBridge = std::move(make);
        return *this;
    }
    StoreBuilder& automations(std::function<std::unique_ptr<AutomationServices>(StoreContext&)> make)
    {
        m_services.makeAutomationServices = std::move(make);
        return *this;
    }
    StoreBuilder& cellRuns(std::function<std::unique_ptr<CellRunServices>(StoreContext&)> make)
    {
        m_services.makeCellRunServices = std::move(make);
        return *this;
    }
    // Every failure the store reports for counting goes to `report`.
    StoreBuilder& reportFailure(std::function<void(
            const QString& area, const QString& operation, const QString& severity, const std::exception_ptr& failure)>
            report)
    {
        m_services.reportFailure = std::move(report);
        return *this;
    }
    StoreBuilder& loadWorkbook(std::function<Workbook(const QString&, const QUuid&)> load)
    {
        m_services.loadWorkbook = std::move(load);
        return *this;
    }
    // The store counts as the application's own: new projects follow the cloud destination rule.
    StoreBuilder& processRepository()
    {
        m_services.processRepository = &m_repository;
        return *this;
    }
    StoreBuilder& templates(std::shared_ptr<ProjectTemplateProducer> templates)
    {
        m_services.templates = std::move(templates);
        return *this;
    }
    StoreBuilder& filePanels(std::shared_ptr<FilePanels> panels)
    {
        m_services.filePanels = std::move(panels);
        return *this;
    }
    StoreBuilder& cloudClient(std::shared_ptr<const cloud::ZavovozCloudClient> client)
    {
        m_services.cloudClient = std::move(client);
        return *this;
    }
    StoreBuilder& recents(Recents recents)
    {
        m_recents = recents;
        return *this;
    }
    StoreBuilder& autosave(Autosave autosave)
    {
        m_autosave = autosave;
        return *this;
    }

    std::unique_ptr<SpreadsheetStore> build() const
    {
        auto store = std::make_unique<SpreadsheetStore>(m_repository, m_recents == Recents::on, m_identity, m_services);
        if (m_autosave == Autosave::longWaits)
            storeAreas(*store).autosaveScheduler().setDelays(
                std::chrono::seconds(60), std::chrono::seconds(60), std::chrono::seconds(60));
        return store;
    }

private:
    ProjectRepository& m_repository;
    CloudIdentityModel& m_identity;
    StoreServices m_services;
    Recents m_recents = Recents::off;
    Autosave m_autosave = Autosave::defaultWaits;
};

} // namespace zavovoz::testing
