#include "Model/CellText.h"

#include "Support/TextServices.h"

#include <QHashFunctions>

namespace zavovoz {

bool CellText::place(QStringView text) noexcept
{
    if (text.size() > inPlaceCapacity)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit >= 0x80)
            return false;
        m_storage[size_t(i)] = static_cast<unsigned char>(unit);
    }
    m_tag = static_cast<unsigned char>(text.size());
    return true;
}

CellText::CellText(const QString& text)
{
    if (!place(text))
        setShared(QString(text));
}

CellText::CellText(QString&& text)
{
    if (!place(text))
        setShared(std::move(text));
}

CellText::CellText(QStringView text)
{
    if (!place(text))
        setShared(text.toString());
}

CellText CellText::fromUtf8(QByteArrayView utf8)
{
    CellText text;
    if (utf8.size() <= inPlaceCapacity) {
        bool ascii = true;
        for (const char byte : utf8)
            ascii = ascii && static_cast<unsigned char>(byte) < 0x80;
        if (ascii) {
            if (!utf8.isEmpty())
                std::memcpy(text.m_storage.data(), utf8.data(), size_t(utf8.size()));
            text.m_tag = static_cast<unsigned char>(utf8.size());
            return text;
        }
    }
    // Longer than the room in place, or a code unit at or above 0x80: never placeable.
    text.setShared(QString::fromUtf8(utf8));
    return text;
}

void CellText::copyFrom(const CellText& other)
{
    if (other.isInPlace()) {
        m_storage = other.m_storage;
        m_tag = other.m_tag;
    } else {
        setShared(QString(other.shared()));
    }
}

void CellText::moveFrom(CellText& other) noexcept
{
    if (other.isInPlace()) {
        m_storage = other.m_storage;
        m_tag = other.m_tag;
    } else {
        setShared(std::move(*std::launder(reinterpret_cast<QString*>(other.m_storage.data()))));
        other.clearShared();
    }
}

CellText::CellText(const CellText& other) { copyFrom(other); }

CellText::CellText(CellText&& other) noexcept { moveFrom(other); }

CellText& CellText::operator=(const CellText& other)
{
    if (this != &other) {
        clearShared();
        copyFrom(other);
    }
    return *this;
}

CellText& CellText::operator=(CellText&& other) noexcept
{
    if (this != &other) {
        clearShared();
        moveFrom(other);
    }
    return *this;
}

bool CellText::isBlank() const { return withUtf16(TextServices::isBlank); }

QString CellText::toString() const
{
    if (!isInPlace())
        return shared();
    if (m_tag == 0)
        return QString();
    return QString::fromLatin1(bytes(), m_tag);
}

size_t CellText::hash(size_t seed) const noexcept
{
    if (!isInPlace())
        return qHash(shared(), seed);
    return qHashBits(bytes(), size_t(m_tag), seed);
}

} // namespace zavovoz
