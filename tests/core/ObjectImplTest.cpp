// The reference counting that every engine class shares.
#include <gtest/gtest.h>

#include "core/ObjectImpl.h"

namespace {

// Counts its destructions instead of freeing itself, so that a Release on a
// count of 0 can be watched.
class Counted final : public ObjectImpl<Counted> {
 public:
  const String& GetClassName() override { return PermanentClassName(name, "Counted"); }
  void Destroy() { ++destroyed; }

  int destroyed = 0;

 private:
  static inline const String* name = nullptr;
};

TEST(ObjectImplTest, CountStartsAtZeroAndOnlyTheLastReleaseDestroys) {
  struct Step {
    bool addRef;  // else Release
    unsigned returned;
    int destroyed;
  };
  const Step steps[] = {
      {true, 1, 0},   // the creator's reference
      {true, 2, 0},   // a second holder
      {false, 1, 0},  // given back: still alive
      {false, 0, 1},  // the last one: destroyed
      {false, 0, 1},  // at 0: nothing happens
  };
  Counted object;
  EXPECT_EQ(object.GetRefCount(), 0u);
  for (const Step& step : steps) {
    EXPECT_EQ(step.addRef ? object.AddRef() : object.Release(), step.returned);
    EXPECT_EQ(object.destroyed, step.destroyed);
  }
}

}  // namespace
