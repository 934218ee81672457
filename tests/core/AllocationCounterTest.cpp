// The counting hook the allocation tests stand on: each way of asking for
// heap memory counts once, so a test that expects no allocation misses none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>

#include "support/AllocationCounter.h"

namespace {

// Kept out of the optimiser's sight, so no allocation is elided.
void* volatile sink = nullptr;

struct alignas(64) Aligned {
  char bytes[64];
};

TEST(AllocationCounterTest, EveryFormOfAllocationCountsOnce) {
  struct Case {
    const char* name;
    std::function<void()> allocateAndFree;
  };
  const Case cases[] = {
      {"malloc", [] { std::free(sink = std::malloc(24)); }},
      {"calloc", [] { std::free(sink = std::calloc(3, 8)); }},
      {"realloc", [] { std::free(sink = std::realloc(nullptr, 24)); }},
      {"aligned_alloc", [] { std::free(sink = std::aligned_alloc(64, 128)); }},
      {"posix_memalign",
       [] {
         void* block = nullptr;
         if (posix_memalign(&block, 64, 128) == 0) std::free(sink = block);
       }},
      {"new", [] { delete static_cast<int*>(sink = new int(1)); }},
      {"new[]", [] { delete[] static_cast<int*>(sink = new int[3]); }},
      {"nothrow new", [] { delete static_cast<int*>(sink = new (std::nothrow) int(1)); }},
      {"nothrow new[]", [] { delete[] static_cast<int*>(sink = new (std::nothrow) int[3]); }},
      {"aligned new", [] { delete static_cast<Aligned*>(sink = new Aligned()); }},
      {"aligned new[]", [] { delete[] static_cast<Aligned*>(sink = new Aligned[2]); }},
      {"aligned nothrow new", [] { delete static_cast<Aligned*>(sink = new (std::nothrow) Aligned()); }},
  };
  for (const Case& c : cases) {
    const std::size_t before = AllocationCount();
    c.allocateAndFree();
    EXPECT_EQ(AllocationCount() - before, 1u) << c.name;
  }
  // Growing a block is an allocation too.
  void* block = std::malloc(8);
  const std::size_t before = AllocationCount();
  block = std::realloc(block, 4096);
  EXPECT_EQ(AllocationCount() - before, 1u);
  std::free(block);
}

}  // namespace
