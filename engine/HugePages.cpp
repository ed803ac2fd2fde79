#include "engine/HugePages.h"

#include <cstdint>

#include <sys/mman.h>

void UseHugePages(void* start, std::size_t size)
{
    const std::uintptr_t from =
        (reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(start) + size) & ~(kHugePage - 1);
    if (to > from)
        // Rounding to whole pages takes the address as a number.
        madvise(reinterpret_cast<void*>(from), to - from, // NOLINT(performance-no-int-to-ptr)
                MADV_HUGEPAGE);
}
