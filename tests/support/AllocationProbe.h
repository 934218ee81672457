// Watches the sizes passed to operator new, to show that a decoder never
// allocates more than a file's bytes can justify, and fails a chosen request,
// to show that running out of memory is a failed HRESULT and not an exception.
#pragma once

#include <cstddef>
#include <functional>

// The largest single operator-new request made while `work` runs.
size_t LargestAllocationDuring(const std::function<void()>& work);

// Runs `work` with its allocation request number `failing` (0: the first)
// failing as an exhausted heap does: the throwing forms of operator new throw
// std::bad_alloc, the nothrow forms return NULL. Returns the number of
// requests `work` made; when that is not above `failing`, none failed.
size_t AllocationsDuring(size_t failing, const std::function<void()>& work);

// The next request of exactly `bytes` fails as above (0: none does), so that a
// test can pick one allocation by its size.
void FailAllocationOfSize(size_t bytes);
