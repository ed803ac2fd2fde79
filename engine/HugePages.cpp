#include "engine/HugePages.h"

#include <cstdint>

#include <sys/mman.h>

void UseHugePages(void* start, std::size_t size)
{
    const std::uintptr_t from =
        (reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(start) + size) & ~(kHugePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}
