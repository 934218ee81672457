/*
 * Reports time as a count of nanoseconds with a matching fixed frequency, read from the steady
 * clock unless a replacement source is installed.
 */
#include "platform/base/PerformanceCounter.h"

#include <chrono>
#include <utility>

namespace {

constexpr LONGLONG kTicksPerSecond = 1000000000;

std::function<LONGLONG()>& Source() {
  // Allocated once and never freed, so the counter can still be read while statics are destroyed.
  static auto* source = new std::function<LONGLONG()>();
  return *source;
}

}  // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) return FALSE;
  frequency->QuadPart = kTicksPerSecond;
  return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (count == nullptr) return FALSE;
  if (Source()) {
    count->QuadPart = Source()();
  } else {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    count->QuadPart = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  }
  return TRUE;
}

void SetPerformanceCounterSource(std::function<LONGLONG()> nanoseconds) { Source() = std::move(nanoseconds); }
