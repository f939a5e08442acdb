/*
 * Returns free heap memory through glibc's malloc_trim, asking for no extra padding.
 */
#include "Support/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zavovoz {

void FreedMemory::giveBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace zavovoz
