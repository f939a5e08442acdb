#pragma once
// What a verification launch that opens a cloud project may reach: only services a harness
// runs on this machine. Both service addresses must come from the environment and name a
// loopback host. The identity client's token, which stands for the signed-in session, arrives
// in ZAVOVOZ_VERIFICATION_IDENTITY_CLIENT_TOKEN: it is taken out of the environment at once
// (so no child process inherits it) and kept only in the in-memory credential store, never
// in a file or a log. Main thread, before any window.

#include <QProcessEnvironment>
#include <QString>
#include <optional>

namespace zavovoz {

class CredentialStore;

class VerificationCloudSession {
public:
    static constexpr const char* clientTokenVariable = "ZAVOVOZ_VERIFICATION_IDENTITY_CLIENT_TOKEN";

    // Why the launch may not reach a cloud service, as a sentence; none when both addresses
    // are the harness's own.
    static std::optional<QString> refusal(const QProcessEnvironment& environment);
    // Removes the token from the process environment; the token, none when it was unset or blank.
    static std::optional<QString> takeClientToken();
    // Keeps `token` as the identity client's stored token under `keychainService`.
    static void storeClientToken(CredentialStore& credentials, const QString& keychainService, const QString& token);
};

} // namespace zavovoz
