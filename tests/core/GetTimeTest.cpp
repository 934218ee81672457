#include "core/GetTime.h"

#include <gtest/gtest.h>

#include "platform/base/PerformanceCounter.h"

namespace {

TEST(GetTimeTest, MeasuresFromTheFirstCallWithFloatPrecision) {
  // A machine up for 30 days: the raw counter would leave a float no
  // sub-second precision, but times are kept from the first call.
  LONGLONG now = 30LL * 24 * 3600 * 1000000000LL;
  SetPerformanceCounterSource([&now] { return now; });
  float start = static_cast<float>(GetTime());
  now += 16666667;  // one 60 Hz frame
  float frame = static_cast<float>(GetTime());
  SetPerformanceCounterSource(nullptr);
  EXPECT_NEAR(frame - start, 0.016666667f, 1e-6f);
}

}  // namespace
