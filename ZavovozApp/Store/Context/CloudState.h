#pragma once
// The cloud side as the store's collaborators see it: the session and identity models, whether
// a session is signed in, and the bridge that carries the cloud operations.
// Implemented by SpreadsheetStore; main thread only.

namespace zavovoz {

class CloudBridge;
class CloudIdentityModel;
class CloudSessionModel;

class CloudState {
public:
    virtual ~CloudState() = default;

    virtual CloudSessionModel& cloudSession() = 0;
    virtual CloudIdentityModel& cloudIdentity() = 0;
    virtual bool hasAuthenticatedSession() const = 0;
    virtual CloudBridge& cloudBridge() = 0;
};

} // namespace zavovoz
