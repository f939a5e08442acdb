#pragma once
// What the store asks of the identity service: whether a session of the current user exists.
// The sign-in subsystem supplies the real one; SignedOutCloudSignIn answers as a user who never
// signed in. One per process, shared by every store; main thread only.

namespace zavovoz {

class CloudSignIn {
public:
    virtual ~CloudSignIn() = default;
    virtual bool hasAuthenticatedSession() const = 0;
    // Removes the session secret that earlier versions kept; nothing when there is none.
    virtual void removeLegacySessionSecret() { }
};

class SignedOutCloudSignIn final : public CloudSignIn {
public:
    bool hasAuthenticatedSession() const override { return false; }
};

} // namespace zavovoz
