/*
 * Gathers debug output through a sink that points at this object, so the destructor must unset it
 * before the text goes.
 */
#include "support/LogCapture.h"

#include "platform/base/DebugOutput.h"

LogCapture::LogCapture() {
  SetDebugOutputSink([this](const char* entry) { text += entry; });
}

LogCapture::~LogCapture() { SetDebugOutputSink(nullptr); }

int LogCapture::Count(const std::string& part) const {
  int count = 0;
  // The search resumes behind each match, so "aa" occurs once in "aaa"; part must not be empty, or
  // it would not advance.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}
