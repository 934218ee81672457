#include "core/GetTime.h"

#include "platform/base/PerformanceCounter.h"

long double GetTime() {
  static bool started = false;
  static LONGLONG frequency = 0;
  static LONGLONG origin = 0;
  LARGE_INTEGER counter;
  if (!started) {
    started = true;
    LARGE_INTEGER value;
    if (QueryPerformanceFrequency(&value)) frequency = value.QuadPart;
    if (QueryPerformanceCounter(&counter)) origin = counter.QuadPart;
  }
  // Without a counter there is no time to tell: the clock stands still.
  if (frequency == 0 || !QueryPerformanceCounter(&counter)) return 0.0L;
  return static_cast<long double>(counter.QuadPart - origin) / static_cast<long double>(frequency);
}
