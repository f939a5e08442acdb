/*
 * Lets a test decide when and how each background save ends. The writer records each call it gets,
 * returns a future and keeps the promise until the test, or the current mode, answers it. A test
 * changes a row, hands the queue a request, waits for the write to arrive and then answers it, so
 * it can act while that save is still under way.
 */
#pragma once
// A store on a real library project whose background writer the test controls: each write
// waits until the test lets it succeed or fail, or answers at once in the automatic modes.

#include "EventLoopWait.h"
#include "StoreBuilder.h"
#include "StoreFixture.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Saving/AutosaveScheduler.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Saving/ProjectAutosaveWriter.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "TestSupport/StoreContextAccess.h"

#include <QPromise>
#include <memory>
#include <stdexcept>

namespace zavovoz::testing {

class ControlledWriter final : public ProjectAutosaveWriter {
public:
    using ProjectAutosaveWriter::ProjectAutosaveWriter;
    enum class Mode { block, succeed, fail };
    struct Call {
        ProjectAutosaveSnapshot snapshot;
        bool updatesLibraryMetadata = false;
    };

    // The future is taken before any answer, so in the automatic modes the caller gets one that
    // has already finished. The promise sits behind a shared pointer because QPromise cannot be
    // copied, which QList needs.
    QFuture<bool> write(const ProjectAutosaveSnapshot& snapshot, bool updatesLibraryMetadata) override
    {
        calls.append({ snapshot, updatesLibraryMetadata });
        auto promise = std::make_shared<QPromise<bool>>();
        promise->start();
        QFuture<bool> future = promise->future();
        m_pending.append(promise);
        if (mode == Mode::succeed)
            succeed();
        else if (mode == Mode::fail)
            fail();
        return future;
    }

    // Answers the oldest waiting write, so at least one must be pending. `fallback` becomes the
    // result of the future.
    void succeed(bool fallback = false)
    {
        auto promise = m_pending.takeFirst();
        promise->addResult(fallback);
        promise->finish();
    }

    void fail()
    {
        auto promise = m_pending.takeFirst();
        promise->setException(std::make_exception_ptr(std::runtime_error("disk full")));
        // An exception alone does not finish the future; this call does, and reading the result
        // then throws.
        promise->finish();
    }

    Mode mode = Mode::block;
    QList<Call> calls;

private:
    QList<std::shared_ptr<QPromise<bool>>> m_pending;
};

class SaveQueueFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        repository = StoreBuilder::library(folder);
        store = StoreBuilder(*repository, identity).writer(writer).autosave(StoreBuilder::Autosave::longWaits).build();
        projectID = repository->createBlankProject();
        // The opened project goes straight into the store's context, so there is no background
        // load to wait for.
        storeContext(*store).setWorkbook(repository->openProject(projectID));
        storeContext(*store).setActiveProjectID(projectID);
        storeContext(*store).setHasActiveDocument(true);
    }

    // Writes a text into the first column of the given row, as a cell edit leaves it.
    void edit(qint64 row, const QString& text)
    {
        Workbook workbook = store->workbook();
        SpreadsheetSheet sheet = workbook.activeSheet();
        const Cell cell = Cell::fromRawValue(text);
        sheet.mutableCells().insert(CellAddress(row, 1), cell);
        workbook.setActiveSheet(sheet);
        storeContext(*store).setWorkbook(workbook);
        storeAreas(*store).dirtyMarks().markCellDirty(row, 1, cell);
        storeContext(*store).setIsDirty(true);
    }

    LocalSaveQueue& queue() { return storeAreas(*store).localSaveQueue(); }
    // Counts from the start of the test, as calls are not removed: after one write, writes(2)
    // waits for one more.
    bool writes(qsizetype count)
    {
        return waitUntil([&] { return writer->calls.size() >= count; });
    }
    static LocalProjectSaveRequest autosave() { return { .reason = LocalProjectSaveReason::autosave }; }
    static LocalProjectSaveRequest flush()
    {
        return { .reason = LocalProjectSaveReason::flush, .showsUserFailure = true };
    }

    TemporaryFolder folder;
    std::unique_ptr<ProjectRepository> repository;
    CloudIdentityModel identity;
    ControlledWriter* writer = nullptr;
    // Declared after the folder, repository and identity it is built on, so it is destroyed before
    // them.
    std::unique_ptr<SpreadsheetStore> store;
    QUuid projectID;
};

} // namespace zavovoz::testing
