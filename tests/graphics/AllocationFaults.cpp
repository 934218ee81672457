#include "AllocationFaults.h"

#include <new>

namespace {
std::size_t failingArrayBytes = 0;
std::size_t failingObjectBytes = 0;

// The throwing allocation does the work, so every delete meets the allocator
// it expects.
void* Allocate(std::size_t bytes, bool array, std::size_t* failing) noexcept {
  if (*failing != 0 && bytes == *failing) {
    *failing = 0;
    return nullptr;
  }
  try {
    return array ? ::operator new[](bytes) : ::operator new(bytes);
  } catch (...) {
    return nullptr;
  }
}
}  // namespace

void FailNothrowArrayAllocationOf(std::size_t bytes) { failingArrayBytes = bytes; }
void FailNothrowObjectAllocationOf(std::size_t bytes) { failingObjectBytes = bytes; }

// The program's own non-throwing allocations.
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return Allocate(bytes, true, &failingArrayBytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return Allocate(bytes, false, &failingObjectBytes);
}
