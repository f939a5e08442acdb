#pragma once
// A cell's shared handle to its rare members, packed into seven bytes so that a cell (text,
// one-byte kind, this handle) fits in 32. Shares the extras between copies and copies them on
// first write, as QSharedDataPointer does; null while the cell has none.
// A value; copies may be used on different threads, one object is not changed from two at once.

#include "Model/CellExtras.h"

#include <QtGlobal>
#include <array>
#include <cstdint>

namespace zavovoz {

class CellExtrasPointer {
public:
    CellExtrasPointer() = default;
    CellExtrasPointer(const CellExtrasPointer& other) noexcept
        : m_bytes(other.m_bytes)
    {
        if (CellExtras* extras = get())
            extras->ref.ref();
    }
    CellExtrasPointer(CellExtrasPointer&& other) noexcept
        : m_bytes(other.m_bytes)
    {
        other.m_bytes = {};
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
    void swap(CellExtrasPointer& other) noexcept { m_bytes.swap(other.m_bytes); }

    explicit operator bool() const { return get() != nullptr; }
    const CellExtras* constData() const { return get(); }
    const CellExtras* operator->() const { return get(); }
    const CellExtras& operator*() const { return *get(); }
    // The extras this handle alone holds, made empty when there were none.
    CellExtras& detach();
    void reset() noexcept
    {
        release();
        m_bytes = {};
    }

    // Same extras object (or both null); contents are compared by the caller.
    friend bool operator==(const CellExtrasPointer& a, const CellExtrasPointer& b) { return a.m_bytes == b.m_bytes; }

private:
    // Objects are at least 8-byte aligned, so the address is kept without its three low bits.
    static constexpr int shift = 3;
    static constexpr size_t byteCount = 7;

    CellExtras* get() const
    {
        std::uint64_t word = 0;
        for (size_t i = 0; i < byteCount; ++i)
            word |= std::uint64_t(m_bytes[i]) << (8 * i);
        return reinterpret_cast<CellExtras*>(std::uintptr_t(word << shift));
    }
    void set(CellExtras* extras);
    void release() noexcept
    {
        CellExtras* extras = get();
        if (extras && !extras->ref.deref())
            delete extras;
    }

    std::array<unsigned char, byteCount> m_bytes {};
};

} // namespace zavovoz
