#include "support/AllocationCounter.h"

#include <cerrno>

namespace {

// Per thread, so that the rasteriser's workers neither race on the count nor
// add to the frame of the thread that draws.
thread_local std::size_t allocations = 0;

}  // namespace

std::size_t AllocationCount() { return allocations; }

#if defined(__SANITIZE_ADDRESS__)

// AddressSanitizer defines malloc itself; a definition here would bypass its
// checks. Its allocator calls the hook for every block it hands out, however
// it was asked for.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*allocated)(const volatile void*, std::size_t),
                                                         void (*freed)(const volatile void*));

namespace {

void Allocated(const volatile void*, std::size_t) { ++allocations; }
void Freed(const volatile void*) {}

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(Allocated, Freed);

}  // namespace

#else

// The program's own C allocation functions, which the C library and every
// shared library call as well (operator new calls malloc, the aligned forms
// aligned_alloc). Each counts and hands the work to the C library's own
// allocator, so free still meets the allocator it expects.
extern "C" {
void* __libc_malloc(std::size_t bytes);
void* __libc_calloc(std::size_t count, std::size_t bytes);
void* __libc_realloc(void* block, std::size_t bytes);
void __libc_free(void* block);
void* __libc_memalign(std::size_t alignment, std::size_t bytes);
void* __libc_valloc(std::size_t bytes);
void* __libc_pvalloc(std::size_t bytes);

void* malloc(std::size_t bytes) noexcept {
  ++allocations;
  return __libc_malloc(bytes);
}

void* calloc(std::size_t count, std::size_t bytes) noexcept {
  ++allocations;
  return __libc_calloc(count, bytes);
}

void* realloc(void* block, std::size_t bytes) noexcept {
  ++allocations;
  return __libc_realloc(block, bytes);
}

// The C library asks a program that replaces malloc to replace free too.
void free(void* block) noexcept { __libc_free(block); }

void* memalign(std::size_t alignment, std::size_t bytes) noexcept {
  ++allocations;
  return __libc_memalign(alignment, bytes);
}

void* aligned_alloc(std::size_t alignment, std::size_t bytes) noexcept {
  ++allocations;
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) {
    errno = EINVAL;
    return nullptr;
  }
  return __libc_memalign(alignment, bytes);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t bytes) noexcept {
  ++allocations;
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* aligned = __libc_memalign(alignment, bytes);
  if (aligned == nullptr) return ENOMEM;
  *block = aligned;
  return 0;
}

void* valloc(std::size_t bytes) noexcept {
  ++allocations;
  return __libc_valloc(bytes);
}

void* pvalloc(std::size_t bytes) noexcept {
  ++allocations;
  return __libc_pvalloc(bytes);
}
}

#endif
