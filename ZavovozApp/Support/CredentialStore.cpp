/*
 * Hands out the process's credential store from three slots kept behind one mutex.
 */
#include "Support/CredentialStore.h"

#include "Support/InMemoryCredentialStore.h"
#include "Support/SecretServiceCredentialStore.h"

#include <QMutex>
#include <QMutexLocker>
#include <utility>

namespace zavovoz {

namespace {

struct CredentialStoreHeld {
    QMutex mutex;
    // Separate slots, so a caller asking for the in-memory store and one asking for the other each
    // keep their own kind. While `installed` is set, both get that one instead.
    std::shared_ptr<CredentialStore> installed;
    std::shared_ptr<CredentialStore> secretService;
    std::shared_ptr<CredentialStore> inMemory;
};

CredentialStoreHeld& credentialStoreSlots()
{
    static CredentialStoreHeld held;
    return held;
}

} // namespace

CredentialStoreError::CredentialStoreError(Kind kind, QString description)
    : ZavovozError(std::move(description))
    , m_kind(kind)
{
}

CredentialStoreError CredentialStoreError::unavailable()
{
    return CredentialStoreError(Kind::unavailable,
        QStringLiteral("No secret store answered, so the credential was not saved. Start the desktop's keyring "
                       "(a Secret Service provider) and try again."));
}

std::shared_ptr<CredentialStore> CredentialStore::shared(bool inMemory)
{
    CredentialStoreHeld& held = credentialStoreSlots();
    const QMutexLocker lock(&held.mutex);
    if (held.installed)
        return held.installed;
    std::shared_ptr<CredentialStore>& store = inMemory ? held.inMemory : held.secretService;
    if (!store) {
        if (inMemory)
            store = std::make_shared<InMemoryCredentialStore>();
        else
            store = std::make_shared<SecretServiceCredentialStore>();
    }
    // The returned pointer is copied before the lock is released, and a holder keeps its store
    // alive even after install() replaces it.
    return store;
}

void CredentialStore::install(std::shared_ptr<CredentialStore> store)
{
    CredentialStoreHeld& held = credentialStoreSlots();
    const QMutexLocker lock(&held.mutex);
    // A replaced store with no other holder is destroyed here under the lock, so its destructor
    // must not call shared() or install(): the mutex is not recursive.
    held.installed = std::move(store);
}

} // namespace zavovoz
