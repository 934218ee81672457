// Counts the heap allocations of the calling thread: every malloc, calloc and
// realloc, the aligned forms, and through them every form of operator new,
// whoever asks (the engine, the C and C++ runtimes, a driver on this thread).
// Other threads (the rasteriser's workers) count for themselves.
//
// Linked only into the programs that count (ts_allocation_counter): it takes
// over the C allocation functions of the whole program, or, under
// AddressSanitizer, which owns them, hooks into its allocator.
#pragma once

#include <cstddef>

// Allocations the calling thread has made so far.
std::size_t AllocationCount();
