/*
 * Replaces the global operator new and delete with versions on top of malloc and free that can
 * note the largest size requested. The new forms go through Allocate or AllocateAligned, which
 * hand the size to Record before allocating, and Record does nothing unless watching is set.
 * LargestAllocationDuring opens that window around a callback. Both variables are shared by the
 * whole process, so requests from other threads in that time count too.
 */
#include "AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};

void Record(size_t size) {
  if (!watching.load(std::memory_order_relaxed)) return;
  size_t seen = largest.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, so the loop ends once this size is stored or another thread
  // has stored one at least as large.
  while (size > seen && !largest.compare_exchange_weak(seen, size)) {
  }
}

void* Allocate(size_t size) {
  Record(size);
  // malloc(0) may return null, which OrThrow would take for a failure, so an empty request gets
  // one byte.
  return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(size_t size, std::align_val_t alignment) {
  Record(size);
  const size_t align = static_cast<size_t>(alignment);
  // The size is rounded up to a multiple of the alignment, as aligned_alloc may require: 100 bytes
  // at alignment 64 become 128. Record has already seen the unrounded 100.
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}

// Used by the throwing forms only; the nothrow forms pass null on to the caller.
void* OrThrow(void* p) {
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

// Every form of the global allocation functions is replaced, so all memory
// handed out by new, including to libraries loaded later, comes from malloc
// and goes back to free.
void* operator new(size_t size) { return OrThrow(Allocate(size)); }
void* operator new[](size_t size) { return OrThrow(Allocate(size)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(size_t size, std::align_val_t a) { return OrThrow(AllocateAligned(size, a)); }
void* operator new[](size_t size, std::align_val_t a) { return OrThrow(AllocateAligned(size, a)); }
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return AllocateAligned(size, a); }
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}
// free accepts memory from both malloc and aligned_alloc, so the size and alignment arguments
// below can be ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

// Returns the largest single request, not a total, and 0 if nothing was allocated. The maximum is
// cleared before watching starts.
size_t LargestAllocationDuring(const std::function<void()>& work) {
  largest = 0;
  watching = true;
  work();
  watching = false;
  return largest;
}
