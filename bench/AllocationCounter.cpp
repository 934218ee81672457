/*
 * Replaces the process's C allocation functions and the global operator new and delete with
 * versions that forward to glibc's own __libc_ entry points, counting each allocation on the way.
 * The C functions raise one relaxed atomic total; the operators go through New, which raises that
 * total and a second one, so an operator new shows up in both. Nothing resets the totals, so a
 * caller reads them before and after a stretch of work and subtracts.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <new>

extern "C" {
// The replacements must forward to these names: calling plain malloc from inside malloc would
// recurse without end.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<uint64_t> allocations{0};
std::atomic<uint64_t> news{0};

void Count() { allocations.fetch_add(1, std::memory_order_relaxed); }

// Goes straight to __libc_malloc rather than through malloc above, which would count the same
// allocation twice.
void* New(size_t size) {
  news.fetch_add(1, std::memory_order_relaxed);
  Count();
  // A request for zero bytes asks for one, so a null result can only mean failure.
  void* pointer = __libc_malloc(size == 0 ? 1 : size);
  if (pointer == nullptr) throw std::bad_alloc();
  return pointer;
}

}  // namespace

uint64_t HeapAllocationCount() { return allocations.load(std::memory_order_relaxed); }
uint64_t OperatorNewCount() { return news.load(std::memory_order_relaxed); }

// The C allocator is replaced for the whole process, so that the libraries'
// and the driver's allocations are seen too.
extern "C" {
void* malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
  Count();
  return __libc_realloc(pointer, size);
}
void* memalign(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  Count();
  void* pointer = __libc_memalign(alignment, size);
  if (pointer == nullptr) return ENOMEM;
  *out = pointer;
  return 0;
}
void free(void* pointer) { __libc_free(pointer); }
}

void* operator new(size_t size) { return New(size); }
void* operator new[](size_t size) { return New(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return New(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Frees are not counted. The memory came from __libc_malloc in New, so it goes back to the
// matching function.
void operator delete(void* pointer) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, size_t) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, size_t) noexcept { __libc_free(pointer); }
