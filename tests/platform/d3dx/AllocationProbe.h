// Watches the sizes passed to operator new, to show that a decoder never
// allocates more than a file's bytes can justify.
#pragma once

#include <cstddef>
#include <functional>

// The largest single operator-new request made while `work` runs.
size_t LargestAllocationDuring(const std::function<void()>& work);
