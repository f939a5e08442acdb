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
std::optional<QUuid> UuidText::parseUtf8(QByteArrayView text)
{
    if (!hasUuidShape(text))
        return std::nullopt;
    return QUuid::fromString(QLatin1StringView(text.data(), text.size()));
}

QUuid UuidText::createOrdered()
{
    // Version 7 layout: 48 bits of Unix milliseconds, then random bits with version and variant set.
    const quint64 ms = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch());
    quint8 bytes[16];
    QRandomGenerator* random = QRandomGenerator::global();
    for (int i = 6; i < 16; i += 2) {
        const quint32 r = random->generate();
        bytes[i] = static_cast<quint8>(r);
        bytes[i + 1] = static_cast<quint8>(r >> 8);
    }
    for (int i = 0; i < 6; ++i)
        bytes[i] = static_cast<quint8>(ms >> (8 * (5 - i)));
    bytes[6] = static_cast<quint8>(0x70 | (bytes[6] & 0x0F));
    bytes[8] = static_cast<quint8>(0x80 | (bytes[8] & 0x3F));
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
