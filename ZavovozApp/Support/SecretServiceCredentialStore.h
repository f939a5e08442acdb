#pragma once
// Credentials in the desktop's Secret Service (libsecret), one item per service and account
// in the default collection. A read that no service answers reads as nothing; a save that no
// service answers fails with a sentence that says so. Blocking calls; any thread.

#include "Support/CredentialStore.h"

namespace zavovoz {

class SecretServiceCredentialStore final : public CredentialStore {
public:
    CredentialReadResult read(const QString& service, const QString& account) override;
    void write(const QString& service, const QString& account, const QString& value) override;
    void remove(const QString& service, const QString& account) override;
};

} // namespace zavovoz
