// A fresh SDL window system for a test: its own class table, windows, queue
// and focus while the scope lives; its windows are freed at the end.
#pragma once

class WindowSystem;

class SdlWindowScope {
 public:
  SdlWindowScope();
  ~SdlWindowScope();
  SdlWindowScope(const SdlWindowScope&) = delete;
  SdlWindowScope& operator=(const SdlWindowScope&) = delete;

 private:
  WindowSystem* system;
  WindowSystem* previous;
};
