/*
 * Converts record ids between their 36-byte text, two 64-bit words and QUuid. The first 16 digits
 * fill `high` and the last 16 fill `low`, most significant digit first. Parsing, writing and the
 * QUuid conversion all rely on that split, so it can only change in all three together.
 */
#include "Persistence/Window/StoredIdBits.h"

#include <array>

namespace zavovoz {

namespace {

// Each byte's value as an upper-case hexadecimal digit, or 16.
constexpr std::array<quint8, 256> digitValues = [] {
    std::array<quint8, 256> values {};
    values.fill(16);
    for (int c = '0'; c <= '9'; ++c)
        values[size_t(c)] = quint8(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        values[size_t(c)] = quint8(c - 'A' + 10);
    return values;
}();

// Reads `count` digits from `text` onto `word`; false at a byte that is no digit.
bool readDigits(const char* text, int count, quint64& word)
{
    // Digit values 0 to 15 leave bit 4 clear and the 16 of any other byte sets it, so one OR over
    // the values tells at the end whether a byte was no digit. `word` has been shifted all the
    // same by then, so a caller drops it on false.
    quint8 seen = 0;
    for (int i = 0; i < count; ++i) {
        const quint8 value = digitValues[quint8(text[i])];
        seen |= value;
        word = (word << 4) | (value & 0xF);
    }
    return seen < 16;
}

bool isDash(qsizetype i) { return i == 8 || i == 13 || i == 18 || i == 23; }

} // namespace

std::optional<StoredIdBits> StoredIdBits::of(QByteArrayView storedText)
{
    if (storedText.size() != 36)
        return std::nullopt;
    const char* bytes = storedText.data();
    if (bytes[8] != '-' || bytes[13] != '-' || bytes[18] != '-' || bytes[23] != '-')
        return std::nullopt;
    StoredIdBits bits;
    if (!readDigits(bytes, 8, bits.high) || !readDigits(bytes + 9, 4, bits.high)
        || !readDigits(bytes + 14, 4, bits.high) || !readDigits(bytes + 19, 4, bits.low)
        || !readDigits(bytes + 24, 12, bits.low))
        return std::nullopt;
    return bits;
}

QByteArray StoredIdBits::text() const
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QByteArray text(36, '-');
    int digit = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isDash(i))
            continue;
        const quint64 word = digit < 16 ? high : low;
        // Digit 0 is taken at shift 60 and digit 15 at shift 0 of `high`; digit 17 is the second
        // of `low`, at shift 56.
        text[i] = hex[(word >> (60 - 4 * (digit % 16))) & 0xF];
        ++digit;
    }
    return text;
}

QUuid StoredIdBits::uuid() const
{
    const auto byte = [this](int i) { return uchar(low >> (56 - 8 * i)); };
    return QUuid(uint(high >> 32), ushort(high >> 16), ushort(high), byte(0), byte(1), byte(2), byte(3), byte(4),
        byte(5), byte(6), byte(7));
}

} // namespace zavovoz
