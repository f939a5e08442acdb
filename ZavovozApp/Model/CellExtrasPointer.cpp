#include "Model/CellExtrasPointer.h"

#include <QtGlobal>

namespace zavovoz {

CellExtras& CellExtrasPointer::detach()
{
    CellExtras* extras = get();
    if (!extras) {
        set(new CellExtras);
    } else if (extras->ref.loadRelaxed() != 1) {
        // Copy on write: the others keep the old object, this handle takes a copy of its own.
        auto* copy = new CellExtras(*extras);
        release();
        set(copy);
    }
    return *get();
}

void CellExtrasPointer::set(CellExtras* extras)
{
    extras->ref.storeRelaxed(1);
#ifdef ZAVOVOZ_CELL_EXTRAS_WHOLE_POINTER
    m_storage = extras;
#else
    const auto address = std::uintptr_t(extras);
    const std::uint64_t word = std::uint64_t(address) >> shift;
    // Every address user space hands out on the supported machines fits; a tagged or wider one
    // would be cut, so it stops the program instead of pointing elsewhere.
    if ((word >> (8 * byteCount)) != 0 || (word << shift) != address)
        qFatal("Cell extras at an address that does not fit the packed handle");
    for (size_t i = 0; i < byteCount; ++i)
        m_storage[i] = static_cast<unsigned char>(word >> (8 * i));
#endif
}

} // namespace zavovoz
