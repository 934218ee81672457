#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/GetTime.h"
#include "platform/base/PerformanceCounter.h"

namespace {

// The origin is taken by a program's first call, so the test runs in a fresh
// program: the threadsafe death test starts the test again in a new process.
TEST(GetTimeTest, MeasuresFromTheFirstCallWithFloatPrecision) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // A machine up for 30 days: the raw counter would leave a float no
        // sub-second precision, but times are kept from the first call.
        LONGLONG now = 30LL * 24 * 3600 * 1000000000LL;
        SetPerformanceCounterSource([&now] { return now; });
        float start = static_cast<float>(GetTime());
        now += 16666667;  // one 60 Hz frame
        float frame = static_cast<float>(GetTime());
        std::fprintf(stderr, "one frame measured %.9f s\n", frame - start);
        std::_Exit(std::fabs(frame - start - 0.016666667f) <= 1e-6f ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
