#pragma once
// A cell's shared handle to its rare members, packed into seven bytes so that a cell (text,
// one-byte kind, this handle) takes one word past its text. Shares the extras between copies
// and copies them on first write, as QSharedDataPointer does; null while the cell has none.
// A value; copies may be used on different threads, one object is not changed from two at once.
// Under AddressSanitizer the handle is a whole, aligned pointer instead: the leak checker finds a
// live object only through such a word, and would report every shared extras object as lost.

#include "Model/CellExtras.h"

#include <QtGlobal>
#include <array>
#include <cstdint>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define ZAVOVOZ_CELL_EXTRAS_WHOLE_POINTER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAVOVOZ_CELL_EXTRAS_WHOLE_POINTER 1
#endif
#endif

namespace zavovoz {

class CellExtrasPointer {
public:
#ifdef ZAVOVOZ_CELL_EXTRAS_WHOLE_POINTER
    static constexpr bool packed = false;
#else
    static constexpr bool packed = true;
#endif

    CellExtrasPointer() = default;
    CellExtrasPointer(const CellExtrasPointer& other) noexcept
        : m_storage(other.m_storage)
    {
        if (CellExtras* extras = get())
            extras->ref.ref();
    }
    CellExtrasPointer(CellExtrasPointer&& other) noexcept
        : m_storage(other.m_storage)
    {
        other.m_storage = {};
    }
    CellExtrasPointer& operator=(const CellExtrasPointer& other) noexcept
    {
        CellExtrasPointer copy(other);
        swap(copy);
        return *this;
    }
    CellExtrasPointer& operator=(CellExtrasPointer&& other) noexcept
    {
        CellExtrasPointer moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~CellExtrasPointer() { release(); }
    void swap(CellExtrasPointer& other) noexcept { std::swap(m_storage, other.m_storage); }

    explicit operator bool() const { return get() != nullptr; }
    const CellExtras* constData() const { return get(); }
    const CellExtras* operator->() const { return get(); }
    const CellExtras& operator*() const { return *get(); }
    // The extras this handle alone holds, made empty when there were none.
    CellExtras& detach();
    void reset() noexcept
    {
        release();
        m_storage = {};
    }

    // Same extras object (or both null); contents are compared by the caller.
    friend bool operator==(const CellExtrasPointer& a, const CellExtrasPointer& b)
    {
        return a.m_storage == b.m_storage;
    }

private:
    // Objects are at least 8-byte aligned, so the address is kept without its three low bits.
    static constexpr int shift = 3;
    static constexpr size_t byteCount = 7;

    CellExtras* get() const
    {
#ifdef ZAVOVOZ_CELL_EXTRAS_WHOLE_POINTER
        return m_storage;
#else
        std::uint64_t word = 0;
        for (size_t i = 0; i < byteCount; ++i)
            word |= std::uint64_t(m_storage[i]) << (8 * i);
        return reinterpret_cast<CellExtras*>(std::uintptr_t(word << shift));
#endif
    }
    void set(CellExtras* extras);
    void release() noexcept
    {
        CellExtras* extras = get();
        if (extras && !extras->ref.deref())
            delete extras;
    }

#ifdef ZAVOVOZ_CELL_EXTRAS_WHOLE_POINTER
    CellExtras* m_storage = nullptr;
#else
    std::array<unsigned char, byteCount> m_storage {};
#endif
};

} // namespace zavovoz
