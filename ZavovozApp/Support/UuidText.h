#pragma once
// Identifiers as the stored and JSON forms use them: upper-case 36-character UUID text.

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUuid>
#include <array>
#include <optional>

namespace zavovoz {

class UuidText {
public:
    // "8-4-4-4-12" upper case, no braces.
    static QString format(const QUuid& id);
    // Strict 8-4-4-4-12 hexadecimal of either case; braces and other forms are refused.
    static std::optional<QUuid> parse(QStringView text);
    // The same rules over UTF-8 bytes (a stored column), without making a string first.
    static std::optional<QUuid> parseUtf8(QByteArrayView text);
    // Whether UTF-8 text is a UUID in the form parse and parseUtf8 accept, without making one.
    static bool isUuidText(QByteArrayView text);
    // A new time-ordered identifier (creation milliseconds first, random bits after).
    static QUuid createOrdered();
    static QString createOrderedText();
    // The same text as format(), as 36 ASCII bytes, for writers that bind bytes.
    static std::array<char, 36> formatBytes(const QUuid& id);
};

} // namespace zavovoz
