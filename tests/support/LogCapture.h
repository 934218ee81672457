// Collects what the engine sends to the debugger output while it lives: the
// full text of every log entry, with the source reference line of warnings
// and errors.
#pragma once

#include <string>

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::string& Text() const { return text; }
  bool Contains(const std::string& part) const { return text.find(part) != std::string::npos; }
  // How often part occurs in the captured text.
  int Count(const std::string& part) const;
  void Clear() { text.clear(); }

 private:
  std::string text;
};
