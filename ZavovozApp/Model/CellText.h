#pragma once
// A cell's entered text, compact: a short ASCII text (every code unit below 0x80, at most
// inPlaceCapacity of them) is kept in the object as bytes, with no heap block; any other text is
// an implicitly shared QString. Each text has one form whatever road made it, so equality and
// hashing compare like with like. The bytes in place are valid UTF-8 and Latin-1 both.
// A value; copy freely, any thread. Views handed out live no longer than the object.

#include <QAnyStringView>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <array>
#include <cstring>
#include <new>
#include <utility>

namespace zavovoz {

class CellText {
public:
    static constexpr qsizetype inPlaceCapacity = 31;

    CellText() noexcept = default;
    // Explicit, so that a choice between a QString and a cell text reads as a QString.
    explicit CellText(const QString& text);
    explicit CellText(QString&& text);
    explicit CellText(QStringView text);
    // Bytes as SQLite hands them over; a short ASCII text is placed without a QString.
    static CellText fromUtf8(QByteArrayView utf8);

    CellText(const CellText& other);
    CellText(CellText&& other) noexcept;
    CellText& operator=(const CellText& other);
    CellText& operator=(CellText&& other) noexcept;
    CellText& operator=(const QString& text) { return *this = CellText(text); }
    CellText& operator=(QString&& text) { return *this = CellText(std::move(text)); }
    ~CellText() { clearShared(); }

    bool isEmpty() const noexcept { return m_tag == 0; }
    // In UTF-16 code units, as QString::size.
    qsizetype size() const noexcept { return isInPlace() ? m_tag : shared().size(); }
    bool isInPlace() const noexcept { return m_tag != sharedTag; }
    // Empty or only white space, as TextServices::isBlank.
    bool isBlank() const;

    QString toString() const;
    operator QString() const { return toString(); }
    // The text in place (ASCII), empty when the text is a shared string.
    QLatin1StringView inPlaceText() const noexcept
    {
        return isInPlace() ? QLatin1StringView(bytes(), m_tag) : QLatin1StringView();
    }
    // The shared string itself; only for a text that is not in place.
    const QString& sharedText() const noexcept { return shared(); }
    QAnyStringView view() const noexcept
    {
        return isInPlace() ? QAnyStringView(inPlaceText()) : QAnyStringView(shared());
    }
    // The first code unit; the text must not be empty.
    QChar front() const noexcept { return isInPlace() ? QChar(char16_t(bytes()[0])) : shared().front(); }
    bool startsWith(QChar character) const noexcept
    {
        return isInPlace() ? (m_tag > 0 && bytes()[0] == character.unicode()) : shared().startsWith(character);
    }
    // The text as UTF-16 without a heap block: a text in place is widened on the stack.
    template <typename F> decltype(auto) withUtf16(F&& function) const
    {
        if (!isInPlace())
            return std::forward<F>(function)(QStringView(shared()));
        std::array<char16_t, inPlaceCapacity> wide;
        for (qsizetype i = 0; i < m_tag; ++i)
            wide[size_t(i)] = char16_t(bytes()[i]);
        return std::forward<F>(function)(QStringView(wide.data(), m_tag));
    }
    // Only a shared string can share data with one.
    bool isSharedWith(const QString& other) const noexcept { return !isInPlace() && shared().isSharedWith(other); }

    friend bool operator==(const CellText& a, const CellText& b) noexcept
    {
        if (a.m_tag != b.m_tag)
            return false;
        return a.isInPlace() ? std::memcmp(a.bytes(), b.bytes(), a.m_tag) == 0 : a.shared() == b.shared();
    }
    friend bool operator==(const CellText& a, const QString& b) noexcept
    {
        return a.isInPlace() ? QLatin1StringView(a.bytes(), a.m_tag) == b : a.shared() == b;
    }
    friend bool operator==(const CellText& a, QStringView b) noexcept
    {
        return a.isInPlace() ? QLatin1StringView(a.bytes(), a.m_tag) == b : QStringView(a.shared()) == b;
    }
    friend bool operator==(const CellText& a, QLatin1StringView b) noexcept
    {
        return a.isInPlace() ? QLatin1StringView(a.bytes(), a.m_tag) == b : a.shared() == b;
    }
    friend bool operator==(const CellText& a, const char16_t* b) noexcept { return a == QStringView(b); }
    friend size_t qHash(const CellText& text, size_t seed = 0) noexcept { return text.hash(seed); }

private:
    static constexpr unsigned char sharedTag = 0xFF;
    size_t hash(size_t seed) const noexcept;
    // True when the text can be placed, and then placed.
    bool place(QStringView text) noexcept;
    // Into an object holding no shared string.
    void copyFrom(const CellText& other);
    void moveFrom(CellText& other) noexcept;

    const char* bytes() const noexcept { return reinterpret_cast<const char*>(m_storage.data()); }
    const QString& shared() const noexcept { return *std::launder(reinterpret_cast<const QString*>(m_storage.data())); }
    void setShared(QString&& text) noexcept
    {
        new (m_storage.data()) QString(std::move(text));
        m_tag = sharedTag;
    }
    void clearShared() noexcept
    {
        if (!isInPlace())
            std::launder(reinterpret_cast<QString*>(m_storage.data()))->~QString();
        m_tag = 0;
    }

    alignas(QString) std::array<unsigned char, inPlaceCapacity> m_storage {};
    // The length in place, or sharedTag.
    unsigned char m_tag = 0;
};

static_assert(sizeof(QString) <= CellText::inPlaceCapacity, "the shared form lives in the in-place bytes");
static_assert(sizeof(CellText) == 32, "a cell text is 31 bytes in place and a one-byte length");

} // namespace zavovoz
