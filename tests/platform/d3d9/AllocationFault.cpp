#include "AllocationFault.h"

#include <new>

namespace {
std::size_t failingBytes = 0;
}

void FailNothrowArrayAllocationOf(std::size_t bytes) { failingBytes = bytes; }

// The program's own nothrow array allocation: the throwing one does the work,
// so every delete[] still meets the allocator it expects.
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  if (failingBytes != 0 && bytes == failingBytes) {
    failingBytes = 0;
    return nullptr;
  }
  try {
    return ::operator new[](bytes);
  } catch (...) {
    return nullptr;
  }
}
