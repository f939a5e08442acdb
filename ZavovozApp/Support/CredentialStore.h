#pragma once
// Where app credentials live: generic secrets named by a service and an account. The
// application keeps them in the desktop's Secret Service; tests and the keychain bypass use
// the in-memory store. Never a file. Implementations are safe to call from any thread.

#include "Support/ZavovozError.h"

#include <QString>
#include <memory>
#include <optional>

namespace zavovoz {

struct CredentialReadResult {
    enum class Status {
        found,
        notFound,
        cancelled, // the user dismissed the unlock prompt
        denied, // the store refused to hand the secret out
        unavailable, // no store answered
    };
    Status status = Status::notFound;
    QString value; // only with found

    static CredentialReadResult of(Status status) { return { status, {} }; }
};

// A save that did not reach the store; the description is the sentence a user reads.
class CredentialStoreError : public ZavovozError {
public:
    enum class Kind { unavailable, cancelled, denied, failed };

    CredentialStoreError(Kind kind, QString description);
    static CredentialStoreError unavailable();

    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    virtual CredentialReadResult read(const QString& service, const QString& account) = 0;
    // Replaces or adds the item; throws CredentialStoreError.
    virtual void write(const QString& service, const QString& account, const QString& value) = 0;
    // Deletes the item; an absent item or a store that does not answer is not an error.
    virtual void remove(const QString& service, const QString& account) = 0;

    // The process's store: the installed one, else the in-memory store when `inMemory` asks for
    // it (the keychain bypass of automated runs), else the Secret Service. Made on first use.
    static std::shared_ptr<CredentialStore> shared(bool inMemory);
    // Replaces the process's store (tests); null goes back to the default choice.
    static void install(std::shared_ptr<CredentialStore> store);
};

} // namespace zavovoz
