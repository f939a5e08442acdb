#pragma once
// The store's edit gate and cloud status answers: the document title, whether the open project
// may be edited, the edit lock's holder, the cloud badge and the start screen's account line.
// Only ensureCanEdit() changes state (the status text on a refusal, the sign-in request, the
// interaction time and taking the lock on success). Owned by its store; main thread only.

#include "Store/Cloud/StartScreenCloudStatus.h"
#include "Store/Cloud/ZavovozCloudAccessPolicy.h"
#include "Store/Models/ZavovozCloudEditLockMetadata.h"

#include <QString>
#include <optional>

namespace zavovoz {

class CloudState;
class DocumentState;
class StatusLine;

class StoreEditGate {
public:
    StoreEditGate(DocumentState& document, StatusLine& status, CloudState& cloud)
        : m_document(document)
        , m_status(status)
        , m_cloud(cloud)
    {
    }

    QString documentTitle() const;
    bool canEditActiveProject() const;
    bool isEditLockedByAnotherEditor() const;
    bool holdsCloudEditLock() const;
    bool hasCloudConflict() const;
    bool isCloudSignInRequired() const;
    std::optional<QString> cloudStatusBadge() const;
    std::optional<ZavovozCloudEditLockMetadata> otherEditorCloudEditLock() const;
    bool cloudEditingStatus() const;
    // False with no document open (the status left as it is), and for a refusal of the open
    // project (the reason in the status text).
    bool ensureCanEdit();
    ZavovozCloudAccessPolicy cloudAccessPolicy() const;
    StartScreenCloudStatus cloudAccountStatusText() const;

private:
    DocumentState& m_document;
    StatusLine& m_status;
    CloudState& m_cloud;
};

} // namespace zavovoz
