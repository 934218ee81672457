#include <gtest/gtest.h>

#include <new>

#include "core/List.h"
#include "core/String.h"

// Lets a test make the next nothrow allocation fail.
namespace {
bool failNextNothrowNew = false;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (failNextNothrowNew) {
    failNextNothrowNew = false;
    return nullptr;
  }
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void operator delete(void* pointer, const std::nothrow_t&) noexcept { ::operator delete(pointer); }

namespace {

struct Named {
  String name;
  int key;
  bool operator==(const Named& other) const { return key == other.key; }
};

TEST(ListTest, EmptyList) {
  List<int> list;
  EXPECT_EQ(list.Get(0), nullptr);
  EXPECT_EQ(list.Clear(), S_OK);
  EXPECT_EQ(list.Remove(1), E_FAIL);
  EXPECT_EQ(list.GetCount(), 0u);
}

TEST(ListTest, IndexesFollowInsertionOrder) {
  List<int> list;
  for (int v : {10, 20, 30}) ASSERT_EQ(list.Add(v), S_OK);
  EXPECT_EQ(*list.Get(0), 10);
  EXPECT_EQ(*list.Get(1), 20);
  EXPECT_EQ(*list.Get(2), 30);
  EXPECT_EQ(list.Get(3), nullptr);
}

TEST(ListTest, CacheServesRepeatedLookupsAndEmptiesOnAdd) {
  List<int> list;
  for (int v : {10, 20, 30}) list.Add(v);
  int* first = list.Get(1);
  EXPECT_EQ(list.GetCachedIndex(), 1u);
  EXPECT_EQ(list.Get(1), first);
  list.Get(7);  // out of range leaves the cache alone
  EXPECT_EQ(list.GetCachedIndex(), 1u);
  list.Add(40);
  EXPECT_EQ(list.GetCachedIndex(), 0xFFFFFFFFu);
  EXPECT_EQ(*list.Get(1), 20);
  EXPECT_EQ(*list.Get(3), 40);
}

TEST(ListTest, RemoveKeepsBothLinkDirections) {
  // Remove the head, the oldest and a middle node; after each, walk every
  // index (next links) and remove from the tail end (prev links).
  struct Case {
    int removed;
    std::initializer_list<int> left;
  };
  const Case cases[] = {{4, {1, 2, 3}}, {1, {2, 3, 4}}, {2, {1, 3, 4}}};
  for (const Case& c : cases) {
    List<int> list;
    for (int v : {1, 2, 3, 4}) list.Add(v);
    ASSERT_EQ(list.Remove(c.removed), S_OK);
    ASSERT_EQ(list.GetCount(), 3u);
    unsigned i = 0;
    for (int v : c.left) EXPECT_EQ(*list.Get(i++), v) << "removed " << c.removed;
    for (int v : c.left) ASSERT_EQ(list.Remove(v), S_OK);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.Get(0), nullptr);
  }
}

TEST(ListTest, RemoveWithoutMatchChangesNothing) {
  List<int> list;
  list.Add(1);
  list.Add(2);
  EXPECT_EQ(list.Remove(9), E_FAIL);
  EXPECT_EQ(list.GetCount(), 2u);
}

TEST(ListTest, RemoveTakesTheGivenElementsOwnNode) {
  // Two look-alike elements: removing the older one by reference must not
  // take the newer one that merely compares equal.
  List<Named> list;
  list.Add(Named{"old", 7});
  list.Add(Named{"new", 7});
  Named* older = list.Get(0);
  ASSERT_EQ(list.Remove(*older), S_OK);
  ASSERT_EQ(list.GetCount(), 1u);
  EXPECT_STREQ(list.Get(0)->name.GetText(), "new");
  // A value from outside the list still matches the newest look-alike.
  EXPECT_EQ(list.Remove(Named{"", 7}), S_OK);
  EXPECT_EQ(list.GetCount(), 0u);
}

TEST(ListTest, ElementsWithStringsAreCopies) {
  List<Named> list;
  {
    Named temporary{"kept", 1};
    list.Add(temporary);
  }
  EXPECT_STREQ(list.Get(0)->name.GetText(), "kept");
  EXPECT_EQ(list.Clear(), S_OK);
  EXPECT_EQ(list.GetCount(), 0u);
}

TEST(ListTest, FailedAllocationChangesNothing) {
  List<int> list;
  list.Add(1);
  list.Get(0);
  failNextNothrowNew = true;
  EXPECT_EQ(list.Add(2), E_FAIL);
  EXPECT_EQ(list.GetCount(), 1u);
  EXPECT_EQ(list.GetCachedIndex(), 0u);
  EXPECT_EQ(*list.Get(0), 1);
}

}  // namespace
