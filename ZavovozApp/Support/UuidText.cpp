#include "Support/UuidText.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace zavovoz {

QString UuidText::format(const QUuid& id)
{
    // Straight from the digits: a save formats an id per row it touches.
    const std::array<char, 36> text = formatBytes(id);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

namespace {

char16_t unitOf(QChar c) { return c.unicode(); }
char16_t unitOf(char c) { return char16_t(uchar(c)); }

template <typename Text> bool hasUuidShape(const Text& text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = unitOf(text[i]);
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
            continue;
        }
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return false;
    }
    return true;
}

} // namespace

std::optional<QUuid> UuidText::parse(QStringView text)
{
    if (!hasUuidShape(text))
        return std::nullopt;
    return QUuid::fromString(text);
}

// Every byte of an accepted text is ASCII, so the bytes read as Latin-1 are the UTF-8 text.
bool UuidText::isUuidText(QByteArrayView text) { return hasUuidShape(text); }

std::optional<QUuid> UuidText::parseUtf8(QByteArrayView text)
{
    if (!hasUuidShape(text))
        return std::nullopt;
    return QUuid::fromString(QLatin1StringView(text.data(), text.size()));
}

QUuid UuidText::createOrdered()
{
    // Version 7 layout: 48 bits of Unix milliseconds, then 74 bits with version and variant set
    // around them. Within one millisecond a thread counts on from its last identifier by a
    // random step instead of drawing all the bits anew, so its identifiers ascend strictly: a
    // bulk write then appends to every index keyed by them. The step is random, not one, because
    // Qt hashes an identifier by folding its words together, and consecutive identifiers would
    // crowd into neighbouring buckets of every hash keyed by them.
    struct Last {
        quint64 ms = 0;
        quint64 high = 0; // 12 bits after the version
        quint64 low = 0; // 62 bits after the variant
        quint64 steps = 0; // the state of the step generator (splitmix64)
        bool drawn = false;
    };
    thread_local Last last;
    constexpr quint64 lowMask = (quint64(1) << 62) - 1;
    constexpr quint64 highMask = (quint64(1) << 12) - 1;
    const quint64 now = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch());
    if (!last.drawn || now > last.ms) {
        QRandomGenerator* random = QRandomGenerator::global();
        last.ms = now;
        last.high = random->generate() & highMask;
        // The top bit stays clear, so that the count runs on a long way before it carries.
        last.low = random->generate64() & (lowMask >> 1);
        last.steps = random->generate64();
        last.drawn = true;
    } else {
        last.steps += 0x9E3779B97F4A7C15ULL;
        quint64 mixed = last.steps;
        mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
        mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBULL;
        mixed ^= mixed >> 31;
        last.low += (mixed >> 32) + 1;
        if (last.low > lowMask) {
            // A billion identifiers in one millisecond would be needed: the count carries into
            // the high bits, then into the next millisecond, which keeps the order.
            last.low &= lowMask;
            if (++last.high > highMask) {
                last.high = 0;
                ++last.ms;
            }
        }
    }
    quint8 bytes[16];
    for (int i = 0; i < 6; ++i)
        bytes[i] = static_cast<quint8>(last.ms >> (8 * (5 - i)));
    bytes[6] = static_cast<quint8>(0x70 | (last.high >> 8));
    bytes[7] = static_cast<quint8>(last.high);
    bytes[8] = static_cast<quint8>(0x80 | (last.low >> 56));
    for (int i = 9; i < 16; ++i)
        bytes[i] = static_cast<quint8>(last.low >> (8 * (15 - i)));
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes), 16));
}

QString UuidText::createOrderedText() { return format(createOrdered()); }

std::array<char, 36> UuidText::formatBytes(const QUuid& id)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const quint8 bytes[16] = { quint8(id.data1 >> 24), quint8(id.data1 >> 16), quint8(id.data1 >> 8), quint8(id.data1),
        quint8(id.data2 >> 8), quint8(id.data2), quint8(id.data3 >> 8), quint8(id.data3), id.data4[0], id.data4[1],
        id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7] };
    std::array<char, 36> text {};
    size_t out = 0;
    for (size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text[out++] = '-';
        text[out++] = digits[bytes[i] >> 4];
        text[out++] = digits[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace zavovoz
