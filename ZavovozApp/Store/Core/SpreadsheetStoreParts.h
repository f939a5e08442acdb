#pragma once
// What a store holds beyond its observed state: the sub-models, the writers, the areas and the
// row-window state. Seen only by the store's own sources; members are made in the
// constructor's fixed order and destroyed in the reverse one, so no area outlives what it uses.
// Owned by its store; main thread only.

#include "Store/Core/SpreadsheetStore.h"

#include "Persistence/Window/TableDataWindow.h"
#include "Store/Data/TableDataSource.h"

#include <QFutureWatcher>
#include <QHash>
#include <QString>
#include <QUuid>
#include <memory>

namespace zavovoz {

struct SpreadsheetStore::Parts {
    // The writers of `owner`'s library file; one that cannot be made is left out, not fatal.
    void makeWriters(SpreadsheetStore& owner);
    // The areas, in the order they read each other, each handed the parts of the store it works through.
    void makeAreas(SpreadsheetStore& owner);

    // Children of the store.
    ProjectLibraryModel* projectLibrary = nullptr;
    CloudSessionModel* cloudSession = nullptr;
    GridSessionModel* gridSession = nullptr;
    AIRunModel* aiRun = nullptr;
    CheckURLRunModel* checkURLRun = nullptr;
    AutomationRuntimeModel* automationRuntime = nullptr;
    StoreToasts* toasts = nullptr;

    QString automationSchedulerWorkerID;
    std::unique_ptr<ProjectAutosaveWriter> projectAutosaveWriter;
    std::unique_ptr<ProjectCreationWriter> projectCreationWriter;
    std::unique_ptr<TableEditEngine> tableEditEngine;
    std::unique_ptr<AutomationRunHistoryWriter> automationRunHistoryWriter;
    std::unique_ptr<CloudBridge> cloudBridge;
    std::unique_ptr<StoreAutomations> automations;
    std::unique_ptr<AutomationServices> automationServices;
    std::unique_ptr<CellRunServices> cellRuns;

    std::unique_ptr<StoreEditGate> editGate;
    std::unique_ptr<StoreCloudAccess> cloudAccess;
    std::unique_ptr<StoreCloudAccount> cloudAccount;
    std::unique_ptr<StoreUndoHistory> undoHistory;
    std::unique_ptr<StoreSelection> selection;
    std::unique_ptr<StoreColumnDefaults> columnDefaults;
    std::unique_ptr<StoreDirtyMarks> dirtyMarks;
    std::unique_ptr<StoreRecalculation> recalculation;
    std::unique_ptr<AutosaveScheduler> autosaveScheduler;
    std::unique_ptr<LocalSaveQueue> localSaveQueue;
    std::unique_ptr<DocumentOpening> opening;
    std::unique_ptr<DocumentClosing> closing;
    std::unique_ptr<DataDeletion> dataDeletion;
    std::unique_ptr<EntryOperations> entry;
    std::unique_ptr<GoogleSheetImport> googleSheetImport;
    std::unique_ptr<CellEditing> editing;
    std::unique_ptr<BulkTableEdits> bulkEdits;
    std::unique_ptr<StoreGridData> gridData;
    std::unique_ptr<StoreViews> views;
    std::unique_ptr<StoreVisibleGrid> visibleGrid;
    std::unique_ptr<StoreKanban> kanban;
    std::unique_ptr<StoreGallery> gallery;
    std::unique_ptr<StoreCalendar> calendar;
    std::unique_ptr<StoreAttachments> fileAttachments;
    std::unique_ptr<DocumentCreation> creation;
    std::unique_ptr<TableNaming> tables;
    std::unique_ptr<FileExport> fileExport;
    std::unique_ptr<StructuralEdits> structure;
    std::unique_ptr<StoreLinks> links;
    std::unique_ptr<StoreRecords> records;
    std::unique_ptr<StoreAutomationOptions> automationOptions;
    std::unique_ptr<StoreAutomationEditing> automationEditing;
    std::unique_ptr<StoreButtonRuns> buttonRuns;
    std::unique_ptr<StoreAppConnections> appConnections;
    std::unique_ptr<StoreActionTests> actionTests;

    QHash<QUuid, std::shared_ptr<TableDataSource>> tableDataSources;
    std::unique_ptr<QFutureWatcher<TableDataWindow>> activeTableWindowLoad;
    // What the running load asks for: the same request again leaves it running.
    struct WindowRequest {
        QUuid tableID;
        QList<ViewFilterRule> filters;
        QList<ViewSortRule> sorts;
        qint64 start = 0;
        qint64 end = 0;
        std::optional<TableContentRevision> content;
        friend bool operator==(const WindowRequest&, const WindowRequest&) = default;
    };
    std::optional<WindowRequest> activeWindowRequest;
    qint64 activeWindowFrom = RowWindows::firstWindowFrom; // the rows the grid last asked for
    qint64 activeWindowTo = RowWindows::firstWindowTo;
};

} // namespace zavovoz
