#include "platform/base/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

std::function<void(const char*)>& Sink() {
  // Never destroyed: logging may still happen while statics are torn down.
  static auto* sink = new std::function<void(const char*)>();
  return *sink;
}

}  // namespace

void OutputDebugStringA(const char* text) {
  if (text == nullptr) return;
  if (Sink()) {
    Sink()(text);
    return;
  }
  static const bool toStderr = std::getenv("TESSARONT_DEBUG_OUTPUT") != nullptr;
  if (toStderr) std::fputs(text, stderr);
}

void SetDebugOutputSink(std::function<void(const char*)> sink) { Sink() = std::move(sink); }
