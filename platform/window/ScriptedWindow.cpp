/*
 * Runs the window layer on memory alone, with a backend that keeps screen size, frame, events and
 * clock as plain fields. ScriptedWindow creates the backend, gives its ownership to a WindowSystem
 * and keeps a raw pointer through which the test methods change those fields. The constructor
 * installs that system and the scripted clock, and the destructor puts the previous system back.
 * Pushed events wait in a queue until NextEvent takes them, while WaitForEvent moves scripted time
 * instead of sleeping.
 */
#include "platform/window/ScriptedWindow.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <utility>

#include "platform/base/PerformanceCounter.h"
#include "platform/window/WindowSystem.h"

class ScriptedWindowBackend final : public WindowBackend {
 public:
  bool OpenNative(WindowRecord& window, const RECT& /*client*/) override {
    // The exchange clears the request as it reads it, so one request fails one window and the
    // following open succeeds.
    if (std::exchange(failNextWindow, false)) return false;
    minimumSizes[&window] = POINT{0, 0};
    return true;
  }
  void ShowNative(WindowRecord& window, bool show) override {
    // The record's address serves as its window handle here. The system pointer is null until the
    // ScriptedWindow constructor has filled it in.
    if (show && focusOnShow && system != nullptr) system->SetForegroundWindow(reinterpret_cast<HWND>(&window));
  }
  void PlaceNative(WindowRecord& /*window*/, const RECT& /*client*/) override {}
  void SetMinimumClientSize(WindowRecord& window, int width, int height) override {
    minimumSizes[&window] = POINT{width, height};
  }
  // Drops the entry so that no key outlives its record; MinimumClientSize then answers 0 x 0 for
  // the window.
  void CloseNative(WindowRecord& window) override { minimumSizes.erase(&window); }

  bool GetScreenSize(int* width, int* height) override {
    *width = screenWidth;
    *height = screenHeight;
    return true;
  }
  RECT GetFrameInsets() override { return frameInsets; }
  bool AssumesForeground() override { return false; }
  void ShowPointer(bool visible) override { pointerVisible = visible; }

  bool NextEvent(WindowEvent* event) override {
    if (events.empty()) return false;
    *event = events.front();
    events.pop_front();
    return true;
  }

  bool WaitForEvent(LONGLONG timeoutNs) override {
    // The hook is asked before the deadline is looked at, so when it brings something the clock
    // stands still.
    if (waitHook && waitHook()) return true;
    if (timeoutNs >= 0) {
      // A wait with a deadline lets scripted time pass up to it.
      clock += timeoutNs;
      return true;
    }
    // Counted before the handler runs, so a handler that reads StarvedWaits sees the current wait
    // included.
    ++starvedWaits;
    if (!starvedHandler) {
      // Blocking here would hang the test; returning could spin a loop
      // that waits again.
      std::fputs("ScriptedWindow: a wait for a message that nothing can bring\n", stderr);
      std::abort();
    }
    starvedHandler();
    // False even if the handler pushed events; they stay queued for a later NextEvent.
    return false;
  }

  WindowSystem* system = nullptr;
  std::deque<WindowEvent> events;
  std::map<const WindowRecord*, POINT> minimumSizes;
  int screenWidth = 1024;
  int screenHeight = 768;
  RECT frameInsets = {3, 22, 3, 3};
  bool failNextWindow = false;
  bool focusOnShow = true;
  bool pointerVisible = true;
  LONGLONG clock = 0;
  std::function<bool()> waitHook;
  std::function<void()> starvedHandler;
  int starvedWaits = 0;
};

ScriptedWindow::ScriptedWindow() {
  auto owned = std::make_unique<ScriptedWindowBackend>();
  // Taken before ownership moves into the system; the pointer stays valid until the destructor
  // deletes that system.
  backend = owned.get();
  system = new WindowSystem(std::move(owned));
  backend->system = system;
  // Start where the real counter stands, so times taken before stay behind.
  LARGE_INTEGER now;
  // Must be read before the scripted source is installed below, or the counter would answer with
  // the scripted clock itself, still at 0.
  QueryPerformanceCounter(&now);
  backend->clock = now.QuadPart;
  ScriptedWindowBackend* clockOwner = backend;
  SetPerformanceCounterSource([clockOwner] { return clockOwner->clock; });
  previous = InstallWindowSystem(system);
}

ScriptedWindow::~ScriptedWindow() {
  InstallWindowSystem(previous);
  // The clock source holds a pointer to the backend, which dies with the system, so it is removed
  // before the delete.
  SetPerformanceCounterSource(nullptr);
  delete system;
}

void ScriptedWindow::SetScreenSize(int width, int height) {
  backend->screenWidth = width;
  backend->screenHeight = height;
}

void ScriptedWindow::SetFrameInsets(const RECT& insets) { backend->frameInsets = insets; }

void ScriptedWindow::FailNextWindow() { backend->failNextWindow = true; }

void ScriptedWindow::SetFocusOnShow(bool focus) { backend->focusOnShow = focus; }

void ScriptedWindow::SetForeground(HWND window) { system->SetForegroundWindow(window); }

void ScriptedWindow::SetClock(LONGLONG nanoseconds) { backend->clock = nanoseconds; }

void ScriptedWindow::AdvanceClock(LONGLONG nanoseconds) { backend->clock += nanoseconds; }

LONGLONG ScriptedWindow::Clock() const { return backend->clock; }

void ScriptedWindow::Push(WindowEventKind kind, HWND window, int x, int y) {
  WindowEvent event;
  event.kind = kind;
  // Events carry the record that the system knows for the handle, looked up when pushed and not
  // when taken.
  event.window = system->KnownWindow(window);
  event.x = x;
  event.y = y;
  backend->events.push_back(event);
}

void ScriptedWindow::PushFocus(HWND window, bool gained) {
  Push(WindowEventKind::Focus, window);
  // Push has just appended exactly one event, so back() is that event; PushKey relies on the same.
  backend->events.back().flag = gained;
}

void ScriptedWindow::PushKey(HWND window, WPARAM virtualKey, bool down) {
  Push(WindowEventKind::Key, window);
  backend->events.back().flag = down;
  backend->events.back().key = virtualKey;
}

int ScriptedWindow::PendingEvents() const { return static_cast<int>(backend->events.size()); }

void ScriptedWindow::SetOuterRect(HWND window, const RECT& outer) { system->SetOuterRect(window, outer); }

bool ScriptedWindow::IsVisible(HWND window) const {
  // The lookup may give no record, and an unknown handle then counts as not visible. IsDestroyed
  // likewise answers false for it.
  WindowRecord* record = system->KnownWindow(window);
  return record != nullptr && record->visible;
}

bool ScriptedWindow::IsDestroyed(HWND window) const {
  WindowRecord* record = system->KnownWindow(window);
  return record != nullptr && record->destroyed;
}

bool ScriptedWindow::IsPointerVisible() const { return backend->pointerVisible; }

POINT ScriptedWindow::MinimumClientSize(HWND window) const {
  // An unknown handle gives a key that is not in the map and ends in the same 0 x 0 as a window
  // without a minimum.
  auto found = backend->minimumSizes.find(system->KnownWindow(window));
  return found != backend->minimumSizes.end() ? found->second : POINT{0, 0};
}

bool ScriptedWindow::InSizeMove() const { return system->InSizeMove(); }

LONGLONG ScriptedWindow::SizeMoveQuietNs() { return WindowSystem::kQuietNs; }

// An empty function removes the hook, since WaitForEvent tests it before calling.
void ScriptedWindow::SetWaitHook(std::function<bool()> hook) { backend->waitHook = std::move(hook); }

void ScriptedWindow::SetStarvedHandler(std::function<void()> handler) { backend->starvedHandler = std::move(handler); }

int ScriptedWindow::StarvedWaits() const { return backend->starvedWaits; }
