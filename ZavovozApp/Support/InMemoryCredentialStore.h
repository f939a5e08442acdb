#pragma once
// Credentials held in memory only, gone with the process: the store of tests and of the
// keychain bypass. Tests can make the next reads end as a dismissed prompt or a refusal, or
// the next saves fail, as a real store would. Thread-safe.

#include "Support/CredentialStore.h"

#include <QHash>
#include <QMutex>
#include <QPair>
#include <QString>
#include <optional>

namespace zavovoz {

class InMemoryCredentialStore final : public CredentialStore {
public:
    CredentialReadResult read(const QString& service, const QString& account) override;
    void write(const QString& service, const QString& account, const QString& value) override;
    void remove(const QString& service, const QString& account) override;

    // Every read from now on ends with `status` (found reads the item again); none clears it.
    void setReadOutcome(std::optional<CredentialReadResult::Status> status);
    // Every save from now on throws this error; none clears it.
    void setWriteFailure(std::optional<CredentialStoreError> failure);
    // What is stored, without counting as a read.
    std::optional<QString> storedValue(const QString& service, const QString& account) const;
    int readCount() const;

private:
    mutable QMutex m_mutex;
    QHash<QPair<QString, QString>, QString> m_items;
    std::optional<CredentialReadResult::Status> m_readOutcome;
    std::optional<CredentialStoreError> m_writeFailure;
    int m_reads = 0;
};

} // namespace zavovoz
