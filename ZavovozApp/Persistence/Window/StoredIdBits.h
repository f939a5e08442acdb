#pragma once
// The 128 bits of a record id written in the stored form exactly: 36 bytes, upper-case
// hexadecimal digits in groups of 8-4-4-4-12. They order as those bytes do in SQLite's binary
// collation (digits before letters, the dashes in the same places, one length), so they stand
// for the stored text in sets, maps and orders that many records are asked of. Value type;
// any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QUuid>
#include <QtGlobal>
#include <compare>
#include <optional>

namespace zavovoz {

struct StoredIdBits {
    quint64 high = 0;
    quint64 low = 0;

    // None for a text in any other form (lower case, braces, another length).
    static std::optional<StoredIdBits> of(QByteArrayView storedText);
    // The stored text again.
    QByteArray text() const;
    QUuid uuid() const;

    friend bool operator==(const StoredIdBits&, const StoredIdBits&) = default;
    friend auto operator<=>(const StoredIdBits&, const StoredIdBits&) = default;
};

} // namespace zavovoz
