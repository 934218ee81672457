// Makes the next non-throwing allocation of exactly this many bytes fail, so
// tests can watch a failed allocation; 0 switches it off.
#pragma once

#include <cstddef>

// An array allocation: a buffer's copy, the position scratch.
void FailNothrowArrayAllocationOf(std::size_t bytes);
// A single object: a list's node, say.
void FailNothrowObjectAllocationOf(std::size_t bytes);

// The bytes of one node of List<T>, the engine's list: its two links, then
// the element.
template <typename T>
constexpr std::size_t ListNodeBytes() {
  struct Node {
    void* next;
    void* prev;
    T element;
  };
  return sizeof(Node);
}
