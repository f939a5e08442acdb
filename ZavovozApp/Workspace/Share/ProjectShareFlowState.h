#pragma once
// Where the window's share flow stands, and the sign-in it leaves behind when it closes its
// sheet so that the sign-in or setup sheet can open. Values; copy freely, any thread.

#include "Store/Models/ZavovozCloudAuthPresentation.h"

#include <QString>

namespace zavovoz {

struct ProjectShareFlowState {
    enum class Kind { idle, confirmingMove, signingIn, uploading, readyToInvite, failed };

    Kind kind = Kind::idle;
    // Why the flow stopped; only `failed` carries one.
    QString message;

    static ProjectShareFlowState idle() { return {}; }
    static ProjectShareFlowState of(Kind kind) { return { kind, {} }; }
    static ProjectShareFlowState failed(const QString& message) { return { Kind::failed, message }; }

    // Equal when the cases match and, for `failed`, the messages too.
    friend bool operator==(const ProjectShareFlowState& a, const ProjectShareFlowState& b)
    {
        return a.kind == b.kind && (a.kind != Kind::failed || a.message == b.message);
    }
};

struct PendingShareCloudAuthRequest {
    // signUp asks for the sign-in sheet, onboarding for the setup sheet.
    enum class Kind { signUp, onboarding };

    Kind kind = Kind::signUp;
    // The next intent handed to the sheet.
    QString nextIntent;

    ZavovozCloudAuthPresentationMode mode() const
    {
        return kind == Kind::onboarding ? ZavovozCloudAuthPresentationMode::setup
                                        : ZavovozCloudAuthPresentationMode::signIn;
    }
    friend bool operator==(const PendingShareCloudAuthRequest&, const PendingShareCloudAuthRequest&) = default;
};

} // namespace zavovoz
