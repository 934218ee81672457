/*
 * Replaces the program's two nothrow operator new forms with one that can refuse a single
 * allocation of an armed size and otherwise forwards to the throwing forms.
 */
#include "SkelAllocationHooks.h"

#include <new>

namespace {

std::size_t failingBytes = 0;

void* Allocate(std::size_t bytes, bool array) noexcept {
  if (failingBytes != 0 && bytes == failingBytes) {
    // Disarmed before returning, so a retry of the same size succeeds.
    failingBytes = 0;
    return nullptr;
  }
  try {
    return array ? ::operator new[](bytes) : ::operator new(bytes);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void FailNothrowAllocationOf(std::size_t bytes) { failingBytes = bytes; }

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return Allocate(bytes, false); }

void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return Allocate(bytes, true); }
