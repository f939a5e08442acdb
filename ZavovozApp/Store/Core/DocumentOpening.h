#pragma once
// Opening documents: a library project from its shell, then its whole workbook off the main
// thread; a complete document (from a file); a start-screen row; and the deferred refresh of
// the start screen. Owned by its store; main thread only.

#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectOpenShell.h"
#include "Store/Core/StartScreenItem.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QThreadPool;
class QTimer;

namespace zavovoz {

class SpreadsheetStore;

class DocumentOpening {
public:
    explicit DocumentOpening(SpreadsheetStore& store)
        : m_store(store)
    {
    }
    // A shell read still waiting for another program's hold stops waiting.
    ~DocumentOpening();
    DocumentOpening(const DocumentOpening&) = delete;
    DocumentOpening& operator=(const DocumentOpening&) = delete;

    static Workbook shellWorkbook(const ProjectOpenShell& shell);
    static SpreadsheetSheet shellSheet(const ProjectTableSummary& summary);

    // A project already open is closed first, its saves flushed; the shell is read before
    // anything changes. A project that another window of the library holds (open or opening)
    // is not opened here: that window is asked to come forward. While the shell of another
    // project waits for another program's hold on its file, that wait ends and this project
    // opens instead. `done`, when given, hears whether the project became the open one.
    void openProject(const QUuid& projectID, const QString& statusText, std::function<void(bool opened)> done = {});
    // While the window says another program holds the project's file, the open waits for as
    // long as that takes (the busy rule's own limit aside).
    bool isWaitingForHeldFile() const;
    // The person's Cancel of that wait: the open ends and the window is as it was before it.
    void cancelHeldFileWait();
    void openStartScreenItem(const StartScreenItem& item);
    // `run`: the links are repaired and the table shown recomputed before it becomes the document.
    enum class IntegrityRepair { run, skipped };
    void activateDocument(const Workbook& workbook, const std::optional<QUrl>& fileURL, IntegrityRepair repair);
    // The whole workbook of the library project `projectID`, read already, as the open document.
    void activateLibraryProject(const QUuid& projectID, const Workbook& workbook);
    bool isFullWorkbookLoading() const;
    // The door of every operation that changes the open project, entered before anything is
    // read or written (SpreadsheetStore::ensureCanEdit passes it too). While the whole workbook
    // of an opening library project loads, the shell shown has no records and is replaced when
    // the workbook arrives, so nothing may act on it: `again` (the operation itself with its
    // arguments) then waits and runs once the workbook is installed, after the operations that
    // waited before it; an operation that gives no `again` is refused with "Wait until the
    // project has opened". Operations wait unless what they answer their caller at once
    // depends on the records (a free row, a record's links, a new record, a target row found
    // in the data): those cannot be answered from the shell and are refused. False means the
    // operation must stop now; at any other time the call is true and does nothing.
    bool admitChange(std::function<void()> again);
    // Showing another table or view while operations wait for the whole workbook waits behind
    // them (`again` runs in their line), so that each still acts on the table and view it was
    // issued on; false then. True at any other time, also while the workbook loads.
    bool admitNavigation(std::function<void()> again);
    // `edit` at once, or once the whole workbook is installed when it is loading.
    void performWhenWorkbookLoaded(std::function<void()> edit);
    // Ends the running whole-workbook load, if any; its waiting edits are dropped.
    void abandonFullWorkbookLoad();
    void scheduleDeferredStartScreenRefresh();
    void cancelDeferredStartScreenRefresh();

private:
    // The other window of this library that holds the library project, or the cloud project,
    // with this id; none when no other window does.
    SpreadsheetStore* windowHoldingProject(const QUuid& projectID) const;
    SpreadsheetStore* windowHoldingCloudProject(const QUuid& cloudProjectID) const;
    void proceedProjectOpen(const ProjectOpenShell& shell, const QString& statusText);
    // Reads the shell on the store's pool and hands it to `then` on the main thread; none when
    // it could not be read, the alert then saying why in words. While another program holds
    // the file, the window says so.
    void readOpenShell(const QUuid& projectID, std::function<void(std::optional<ProjectOpenShell>)> then);
    // The shell read running now: what it hands its shell to, and the flag that stops its wait.
    struct ShellRead {
        std::shared_ptr<std::atomic<bool>> cancelled;
        std::function<void(std::optional<ProjectOpenShell>)> then;
    };
    void endShellRead();
    void showBusyFileNotice();
    void clearBusyFileNotice();
    void beginProjectOpen(const ProjectOpenShell& shell);
    void finishProjectOpen();
    // The recently-opened stamp and then the library list, read again, off the main thread.
    void stampRecentlyOpened(const QUuid& projectID);
    // The library list read again off the main thread, after stamping the project opened when
    // one is given; only the last read asked for lands.
    void readLibraryList(const std::optional<QUuid>& openedProjectID);
    // The open document's first automation selected, interrupted runs resumed, the scheduler on.
    void startDocumentAutomations();
    void startFullWorkbookLoad(const QUuid& projectID);
    void installFullWorkbook(qint64 generation, const QUuid& projectID, const Workbook& loaded);
    // The operations that waited for the whole workbook, one by one in their order, each after
    // the bulk edits of the one before it have been written.
    void runWaitingOperations(qint64 generation, const QUuid& projectID);
    // Starts the column orders of the active table when its views are ordered from memory.
    void prepareSortIndexes();
    // Operations wait: the whole workbook is loading, or operations that waited for it are
    // still to run.
    bool holdsOperations() const;
    void failFullWorkbookLoad(qint64 generation, const QUuid& projectID, const std::exception_ptr& failure);
    void runDeferredStartScreenRefresh();

    SpreadsheetStore& m_store;
    bool m_isOpeningProject = false; // re-entry guard over a whole opening, shell reads and close included
    qint64 m_openGeneration = 0; // bumped whenever another document (or none) may be shown
    std::optional<QUuid> m_fullLoadProjectID; // the project whose whole workbook is loading
    QList<std::function<void()>> m_editsAwaitingWorkbook;
    QString m_statusBeforeBusyNotice; // put back when the wait for a held file ends
    std::optional<ShellRead> m_shellRead;
    bool m_runsWaitingOperation = false; // a waiting operation runs: it passes admitChange
    QObject* m_fullLoadContext = nullptr; // child of the store; the running load's watcher
    QThreadPool* m_fullLoadPool = nullptr; // child of the store; joined when the store goes
    QTimer* m_deferredStartScreenRefreshTimer = nullptr; // child of the store, made on first use
    qint64 m_libraryReadGeneration = 0; // the last library list read asked for
};

} // namespace zavovoz
