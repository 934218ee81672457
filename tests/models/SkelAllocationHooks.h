// The test program's own non-throwing allocations, single and array: one of
// an exact size can be made to fail. The throwing allocation does the work,
// so the sanitizers still see every block.
#pragma once

#include <cstddef>

// The next non-throwing allocation of exactly this many bytes fails; 0 switches it off.
void FailNothrowAllocationOf(std::size_t bytes);
