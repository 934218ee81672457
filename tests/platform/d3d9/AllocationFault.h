// Makes the next non-throwing array allocation of exactly this many bytes fail,
// so that a test can watch the device meet a failed allocation; 0 switches it off.
#pragma once

#include <cstddef>

void FailNothrowArrayAllocationOf(std::size_t bytes);
