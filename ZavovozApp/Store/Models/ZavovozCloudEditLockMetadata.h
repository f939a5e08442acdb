#pragma once
// The edit lock of an open cloud project as the service reports it: when it was taken,
// renewed and when it runs out, who holds it and, for its holder, the lock token.
// A value; copy freely, any thread.

#include <QString>
#include <optional>

namespace zavovoz {

struct ZavovozCloudEditLockMetadata {
    qint64 acquiredAt = 0; // milliseconds since 1970
    qint64 expiresAt = 0; // milliseconds since 1970
    bool heldByCurrentUser = false;
    std::optional<QString> holderDisplayName;
    QString holderEmail;
    bool isExpiredFlag = false; // the service's own "expired" answer
    std::optional<QString> lockToken;
    qint64 renewedAt = 0; // milliseconds since 1970

    // The service's flag, or the current time at or past expiresAt.
    bool isExpired() const;
    bool isExpired(qint64 nowMilliseconds) const;
    // The trimmed display name when it is not empty, else the e-mail address.
    QString holderLabel() const;

    friend bool operator==(const ZavovozCloudEditLockMetadata&, const ZavovozCloudEditLockMetadata&) = default;
};

} // namespace zavovoz
