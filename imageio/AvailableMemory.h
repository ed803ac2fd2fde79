#pragma once
// How much memory this process may still take, so that a file whose header claims more can be
// refused before a decoder tries to allocate it. No Qt.

#include <cstdint>

// The least of: the machine's available memory and free swap, what the process's address-space
// and data limits (RLIMIT_AS, RLIMIT_DATA) leave, and what its control group's memory limit
// leaves. UINT64_MAX when none of them can be read.
std::uint64_t AvailableMemoryBytes();
