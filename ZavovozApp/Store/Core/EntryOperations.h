#pragma once
// The entry points the shell and the workspace call: the start screen's rows, the latest
// project, files handed to the application, workspace navigation, quitting and recent files.
// Owned by its store; main thread only.

#include "Model/Cell.h"
#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"
#include "Store/Core/StartScreenItem.h"
#include "Store/Models/GridSessionValues.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

namespace zavovoz {

class SpreadsheetStore;

class EntryOperations {
public:
    explicit EntryOperations(SpreadsheetStore& store)
        : m_store(store)
    {
    }

    QList<StartScreenItem> libraryStartScreenItems() const;
    QList<StartScreenItem> cloudStartScreenItems() const;
    // `done`, when given, hears whether the latest project became the open one (false also
    // when there is none), once its open has ended.
    void openLatestProject(std::function<void(bool opened)> done = {});
    void openExternalFile(const QUrl& url);
    // Files handed over together become projects one after another, each once the creation
    // and opening before it have ended.
    void openExternalFiles(const QList<QUrl>& urls);
    void navigateWorkspace(const std::optional<SpreadsheetWorkspaceSection>& section,
        const std::optional<QUuid>& automationID, bool selectAutomation);
    // `done` gets true when the application may quit.
    void prepareForTermination(std::function<void(bool mayQuit)> done);
    static QList<QPair<CellAddress, std::optional<Cell>>> cellSnapshots(
        const QSet<CellAddress>& addresses, const SpreadsheetSheet& table);
    void refreshRecentFiles();

private:
    void openNextExternalFile();
    // Runs `then` once no project creation of this window is in flight.
    void waitForProjectCreation(std::function<void()> then);
    void finishPrepareForTermination(std::function<void(bool)> done);
    // After the final save: changes, a drain or queued saves remain for a project that has a
    // place to be saved.
    bool hasUnsavedWorkAfterFinalSave() const;

    SpreadsheetStore& m_store;
    QList<QUrl> m_pendingExternalFiles;
    bool m_followsCreationForPendingFiles = false;
};

} // namespace zavovoz
