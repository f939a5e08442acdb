/*
 * Keeps credentials in a hash keyed by the service and account pair, with every access under one
 * mutex. The set outcomes are consulted before the hash, so they steer read() and write(), while
 * remove() and storedValue() ignore them.
 */
#include "Support/InMemoryCredentialStore.h"

#include <QMutexLocker>

namespace zavovoz {

CredentialReadResult InMemoryCredentialStore::read(const QString& service, const QString& account)
{
    const QMutexLocker lock(&m_mutex);
    // Counted before the outcome is chosen, so forced failures and misses count as well.
    ++m_reads;
    // A forced `found` falls through to the lookup, so an absent item still ends as notFound.
    if (m_readOutcome && *m_readOutcome != CredentialReadResult::Status::found)
        return CredentialReadResult::of(*m_readOutcome);
    const auto found = m_items.constFind({ service, account });
    if (found == m_items.constEnd())
        return CredentialReadResult::of(CredentialReadResult::Status::notFound);
    return { CredentialReadResult::Status::found, *found };
}

void InMemoryCredentialStore::write(const QString& service, const QString& account, const QString& value)
{
    const QMutexLocker lock(&m_mutex);
    // Thrown before the insert, so a failed save leaves the earlier value in place.
    if (m_writeFailure)
        throw *m_writeFailure;
    m_items.insert({ service, account }, value);
}

void InMemoryCredentialStore::remove(const QString& service, const QString& account)
{
    QMutexLocker locker(&m_mutex);
    m_items.remove({ service, account });
}

void InMemoryCredentialStore::setReadOutcome(std::optional<CredentialReadResult::Status> status)
{
    const QMutexLocker lock(&m_mutex);
    m_readOutcome = status;
}

void InMemoryCredentialStore::setWriteFailure(std::optional<CredentialStoreError> failure)
{
    const QMutexLocker lock(&m_mutex);
    m_writeFailure = std::move(failure);
}

std::optional<QString> InMemoryCredentialStore::storedValue(const QString& service, const QString& account) const
{
    const QMutexLocker lock(&m_mutex);
    const auto found = m_items.constFind({ service, account });
    if (found == m_items.constEnd())
        return std::nullopt;
    // Copied out while the lock is held; the iterator would not survive a later change to the
    // hash.
    return *found;
}

int InMemoryCredentialStore::readCount() const
{
    const QMutexLocker lock(&m_mutex);
    return m_reads;
}

} // namespace zavovoz
