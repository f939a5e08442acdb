#pragma once
// What the delegate's tests share: an identity client the test answers for, and an unsaved
// edit of a new library project in any store.

#include "Persistence/Repository/ProjectRepository.h"
#include "Shell/AppDelegate.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Saving/StoreDirtyMarks.h"
#include "Store/Services/CloudSignIn.h"
#include "TestSupport/StoreContextAccess.h"

#include <QList>
#include <QUrl>

namespace zavovoz::testing {

class FakeSignIn final : public CloudSignIn {
public:
    bool hasAuthenticatedSession() const override { return signedIn; }
    bool isConfigured() const override { return configured; }
    void completeSignInRedirect(const QUrl& url, QObject* context, std::function<void(bool)> done) override
    {
        redirects.append(url);
        if (context)
            done(isOwnRedirect);
    }
    bool configured = true;
    bool signedIn = true;
    bool isOwnRedirect = false;
    QList<QUrl> redirects;
};

// `store` holds a new project of the delegate's library with one cell not yet saved.
inline void giveUnsavedEdit(AppDelegate& delegate, SpreadsheetStore& store)
{
    const QUuid projectID = delegate.projectRepository().createBlankProject();
    Workbook workbook = delegate.projectRepository().openProject(projectID);
    storeContext(store).setWorkbook(workbook);
    storeContext(store).setActiveProjectID(projectID);
    storeContext(store).setHasActiveDocument(true);
    SpreadsheetSheet sheet = workbook.activeSheet();
    const Cell cell = Cell::fromRawValue(QStringLiteral("unsaved"));
    sheet.mutableCells().insert(CellAddress(2, 1), cell);
    workbook.setActiveSheet(sheet);
    storeContext(store).setWorkbook(workbook);
    storeAreas(store).dirtyMarks().markCellDirty(2, 1, cell);
    storeContext(store).setIsDirty(true);
}

} // namespace zavovoz::testing
