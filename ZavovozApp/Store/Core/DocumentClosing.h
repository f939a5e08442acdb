#pragma once
// Closing the open document (its saves flushed first, or a recovery copy of a cloud project
// in conflict), the reset to no document and its clean-up one turn later, deleting projects,
// ending bulk table edit work, and a save written at once. Owned by its store; main thread
// only.

#include "Store/Core/StartScreenItem.h"

#include <QList>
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
    // A cloud project stays shown until what the close hands to the background is on disk;
    // a close asked for meanwhile is answered with it.
    void closeActiveDocument(std::function<void(bool closed)> done);
    // False (the status saying so) while the window leaves its cloud project: the flush holds
    // the project's last state, so nothing may change it any more.
    bool admitsChanges();
    // The closes waiting for the window to leave its cloud project are answered: it is gone.
    void finishLeaving();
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
    // The document's running work stopped: automations, cell runs, bulk edits, the autosave.
    void stopDocumentWork();
    void cancelPendingSaves(const QUuid& projectID);

    static inline const QString savingProjectStatus = QStringLiteral("Saving project");

    // A cloud close waiting for its flush's file, with every close answered when it ends.
    struct Leaving {
        QList<std::function<void(bool closed)>> answers;
    };

    SpreadsheetStore& m_store;
    std::shared_ptr<Leaving> m_leaving;
    // The clean-up one turn after a reset; it runs only while this object lives, so
    // destroying it cancels the clean-up.
    std::unique_ptr<QObject> m_closedDocumentCleanupTask;
};

} // namespace zavovoz
