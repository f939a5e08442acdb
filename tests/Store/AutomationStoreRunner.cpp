// A store of the application's own kind in a process that the job-end test kills: it opens a
// library project, resumes and runs its interrupted automation job, and holds every save of its
// background writer until a line "save" comes on standard input. It says "save waiting" when a
// save is held and "drained" once the app automation queue has ended the run.
//   AutomationStoreRunner LIBRARY PROJECT
// Given a road and a URL, once the project is in it makes an automation that calls the URL by
// that road (builder, template, assistant, button), turns it on and edits the first record's
// first field (or presses its button in the second field) before any save: it says "queued"
// once the job is queued, for the test to kill it then.
//   AutomationStoreRunner LIBRARY PROJECT ROAD URL

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"
#include "Store/AutomationManagement/StoreButtonRuns.h"
#include "Store/AutomationRuns/EngineAutomationServices.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Saving/ProjectAutosaveWriter.h"
#include "Support/UuidText.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

using namespace zavovoz;

namespace {

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class HeldWriter final : public ProjectAutosaveWriter {
public:
    HeldWriter(const QString& libraryPath, std::shared_ptr<QSemaphore> gate)
        : ProjectAutosaveWriter(libraryPath)
        , m_gate(std::move(gate))
    {
        m_pool.setMaxThreadCount(1);
    }

    QFuture<bool> write(const ProjectAutosaveSnapshot& snapshot, bool updatesLibraryMetadata) override
    {
        say("save waiting");
        return QtConcurrent::run(&m_pool, [this, snapshot, updatesLibraryMetadata] {
            m_gate->acquire();
            return ProjectAutosaveWriter::write(snapshot, updatesLibraryMetadata).result();
        });
    }

private:
    std::shared_ptr<QSemaphore> m_gate;
    QThreadPool m_pool;
};

// The automation that calls `url` when the first field of a record of the first table changes,
// or when the button of its second field is pressed.
Automation callingAutomation(const Workbook& workbook, const QString& url, bool button)
{
    const SpreadsheetSheet& table = workbook.sheets().constFirst();
    AutomationAction call = AutomationAction::make();
    call.kind = AutomationActionKind::httpRequest;
    call.valueTemplate = url;
    call.isSelected = true;
    Automation automation;
    automation.id = QUuid::createUuid();
    automation.name = QStringLiteral("Call");
    automation.trigger.tableID = table.id();
    automation.trigger.isSelected = true;
    if (button) {
        automation.trigger.kind = AutomationTriggerKind::buttonClick;
        automation.trigger.fieldID = table.fieldID(2);
    } else {
        automation.trigger.kind = AutomationTriggerKind::recordUpdated;
        automation.trigger.watchedFieldIDs = QList<QUuid> { *table.fieldID(1) };
    }
    automation.actions = { call };
    automation.action = call;
    return automation;
}

// Makes the automation by `road`, turns it on and sets it off.
void makeAndSetOff(SpreadsheetStore& store, const QString& road, const QString& url)
{
    StoreAutomationEditing& editing = store.automationEditing();
    const bool button = road == QLatin1String("button");
    const Automation draft = callingAutomation(store.workbook(), url, button);
    std::optional<QUuid> id;
    if (road == QLatin1String("assistant")) {
        id = editing.addZadAutomation(draft);
    } else {
        id = road == QLatin1String("template")
            ? editing.createAutomationFromTemplate(AutomationStarterTemplate::updateFieldOnChange)
            : editing.createAutomation();
        if (id)
            editing.updateAutomation(*id, StoreAutomationEditing::updatedStatus(),
                [&](Automation& stored) { StoreAutomationEditing::applyAutomationDraft(stored, draft); });
    }
    if (!id) {
        std::fprintf(stderr, "no automation made: %s\n", qPrintable(store.statusText()));
        return;
    }
    editing.setAutomationEnabled(*id, true);
    if (button)
        store.buttonRuns().pressButton(TableCell(TableRow(2), 2));
    else
        store.editing().setCellValue(QStringLiteral("Changed"), ViewCell(2, 1));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: AutomationStoreRunner LIBRARY PROJECT\n");
        return 2;
    }
    auto gate = std::make_shared<QSemaphore>();
    std::thread([gate] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line == "save")
                gate->release();
        }
    }).detach();

    ProjectRepository repository(ProjectRepository::Location::libraryFile, arguments[1]);
    CloudIdentityModel identity;
    StoreServices services;
    // The application's own store: its run history goes through the background writer.
    services.processRepository = &repository;
    services.makeProjectAutosaveWriter
        = [gate](const QString& libraryPath) { return std::make_unique<HeldWriter>(libraryPath, gate); };
    SpreadsheetStore store(repository, false, identity, services);
    store.openProject(*UuidText::parse(arguments[2]), QStringLiteral("Opened"));

    // A run on loopback can begin and end between two looks of the timer; the drain's closing
    // status says it ended either way.
    bool started = false;
    bool saidDrained = false;
    QTimer watch;
    const auto drained = [&] {
        if (saidDrained)
            return;
        saidDrained = true;
        say("drained");
        watch.stop();
    };
    QObject::connect(&watch, &QTimer::timeout, &application, [&] {
        const bool running = store.automationServices().hasAppAutomationRun();
        if (running)
            started = true;
        else if (started)
            drained();
    });
    QObject::connect(&store, &SpreadsheetStore::statusTextChanged, &application, [&] {
        const QString& status = store.statusText();
        if (!store.automationServices().hasAppAutomationRun()
            && (status.startsWith(QStringLiteral("Automation run finished"))
                || status.startsWith(QStringLiteral("Automation queue finished"))))
            drained();
    });
    watch.start(5);

    if (arguments.size() >= 5) {
        const QString road = arguments[3];
        const QString url = arguments[4];
        QObject::connect(&store, &SpreadsheetStore::statusTextChanged, &application, [&store] {
            if (store.statusText().startsWith(QStringLiteral("Queued ")))
                say("queued");
        });
        auto* loaded = new QTimer(&application);
        QObject::connect(loaded, &QTimer::timeout, &application, [&store, loaded, road, url] {
            if (!store.activeProjectID() || store.isFullWorkbookLoading())
                return;
            loaded->stop();
            makeAndSetOff(store, road, url);
        });
        loaded->start(5);
    }
    return application.exec();
}
