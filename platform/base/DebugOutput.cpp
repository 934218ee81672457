#include "platform/base/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

namespace {

using SinkFunction = std::function<void(const char*)>;

SinkFunction& Sink() {
  // Never destroyed: logging may still happen while statics are torn down. Built in
  // static storage, so that the first entry needs no memory (it may report running out).
  alignas(SinkFunction) static unsigned char storage[sizeof(SinkFunction)];
  static SinkFunction* sink = new (storage) SinkFunction();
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
