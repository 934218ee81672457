// The high-resolution performance counter.
#pragma once

#include <functional>

#include "platform/base/WinTypes.h"

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);

// Tests replace the monotonic clock with their own count of nanoseconds; an
// empty function restores the real clock.
void SetPerformanceCounterSource(std::function<LONGLONG()> nanoseconds);
