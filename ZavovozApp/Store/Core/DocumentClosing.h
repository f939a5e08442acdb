#pragma once
// Closing the open document (its saves flushed first, or a recovery copy of a cloud project
// in conflict), the reset to no document and its clean-up one turn later, deleting projects,
// ending bulk table edit work, and a save written at once. Owned by its store; main thread
// only.

#include "Store/Core/StartScreenItem.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

class SpreadsheetStore;

class DocumentClosing {
public:
    explicit DocumentClosing(SpreadsheetStore& store)
        : m_store(store)
    {
    }

    // `done` gets true once the document is closed (or none was open), false when it stays.
    void closeActiveDocument(std::function<void(bool closed)> done);
    // False when a cloud project in conflict could not be copied; the document then stays.
    bool saveLocalRecoveryCopy();
    void resetDocumentState();
    void resetCloudProjectState();
    // The empty "Untitled" workbook with the per-document state that goes with no document.
    void putEmptyDocumentBack();
    void cancelClosedDocumentCleanup();
    void discardActiveCloudProject(const QUuid& id);
    void deleteProject(const StartScreenItem& item);
    void finishBulkTableEdit(const std::optional<QString>& statusText = std::nullopt);
    // The open project written now, an armed autosave cancelled: returns once the file holds it.
    void saveNow();
    // A save is being written or waits in the queue.
    bool hasUnwrittenSaves() const;

private:
    // With no document open (any more) the close is done: `answer` gets true.
    bool answeredWithNothingOpen(const std::function<void(bool closed)>& answer) const;
    bool confirmCloudSessionBeforeClose();
    // `answer` is never empty.
    void finishClosingLocalDocument(const std::function<void(bool closed)>& answer);
    void scheduleClosedDocumentCleanup();
    void cancelPendingSaves(const QUuid& projectID);

    SpreadsheetStore& m_store;
    // The clean-up one turn after a reset; it runs only while this object lives, so
    // destroying it cancels the clean-up.
    std::unique_ptr<QObject> m_closedDocumentCleanupTask;
};

} // namespace zavovoz
