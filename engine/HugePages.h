#pragma once
// Huge pages for the large buffers of a run: a 12 MP run's pictures and cells then fault a few
// dozen times instead of once every 4 KiB, and are given back as fast.

#include <cstddef>

constexpr std::size_t kHugePage = std::size_t(1) << 21;

// Asks for huge pages over the whole 2 MiB pages inside a buffer not yet touched.
void UseHugePages(void* start, std::size_t size);
