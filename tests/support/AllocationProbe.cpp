/*
 * Replaces the global operator new and delete so that tests can measure and fail heap requests.
 * Each new passes its size to Record, which picks the request to fail and keeps the statistics,
 * and then takes the memory from the C allocator. The functions at the end switch this on through
 * state shared by the whole process, so requests from other threads count as well while `work`
 * runs.
 */
#include "AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};
std::atomic<bool> counting{false};
std::atomic<size_t> requests{0};
size_t failingRequest = 0;
std::atomic<size_t> failingSize{0};

// False when this request is the one to fail.
bool Record(size_t size) {
  // The exchange overwrites its first argument when it does not match, so it works on a copy of
  // the size.
  size_t expected = size;
  // A match also resets the chosen size to 0, so just one request fails. Size 0 is excluded
  // because 0 means that nothing is chosen.
  if (size != 0 && failingSize.compare_exchange_strong(expected, 0)) return false;
  // The old count is compared, so with failingRequest 2 the third request fails; it is still
  // counted.
  if (counting.load(std::memory_order_relaxed) && requests++ == failingRequest) return false;
  if (!watching.load(std::memory_order_relaxed)) return true;
  size_t seen = largest.load(std::memory_order_relaxed);
  // A failed exchange reloads `seen`, so the loop ends once this size is stored or another thread
  // has stored one at least as large.
  while (size > seen && !largest.compare_exchange_weak(seen, size)) {
  }
  return true;
}

void* Allocate(size_t size) {
  if (!Record(size)) return nullptr;
  // malloc(0) may return NULL, which OrThrow would take for an exhausted heap.
  return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(size_t size, std::align_val_t alignment) {
  if (!Record(size)) return nullptr;
  const size_t align = static_cast<size_t>(alignment);
  // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at
  // alignment 16 become 32.
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}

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
// free takes blocks from malloc and aligned_alloc alike, so the delete forms can ignore size and
// alignment.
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

size_t LargestAllocationDuring(const std::function<void()>& work) {
  largest = 0;
  watching = true;
  work();
  watching = false;
  return largest;
}

size_t AllocationsDuring(size_t failing, const std::function<void()>& work) {
  struct Stop {
    ~Stop() { counting = false; }  // also when `work` lets an exception out
  } stop;
  failingRequest = failing;
  requests = 0;
  counting = true;
  work();
  counting = false;
  return requests;
}

// Stays armed until a request of that size arrives, even across later calls of the functions
// above.
void FailAllocationOfSize(size_t bytes) { failingSize = bytes; }
