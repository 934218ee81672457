// The real window backend: SDL2 windows that can carry an OpenGL context,
// and SDL's events reduced to window events.
#pragma once

#include <SDL.h>

#include <map>
#include <optional>

#include "platform/window/WindowBackend.h"

class SdlWindowBackend final : public WindowBackend {
 public:
  SdlWindowBackend() = default;
  SdlWindowBackend(const SdlWindowBackend&) = delete;
  SdlWindowBackend& operator=(const SdlWindowBackend&) = delete;

  bool OpenNative(WindowRecord& window, const RECT& client) override;
  void ShowNative(WindowRecord& window, bool show) override;
  void PlaceNative(WindowRecord& window, const RECT& client) override;
  void SetMinimumClientSize(WindowRecord& window, int width, int height) override;
  void CloseNative(WindowRecord& window) override;

  bool GetScreenSize(int* width, int* height) override;
  RECT GetFrameInsets() override;
  bool AssumesForeground() override;
  void ShowPointer(bool visible) override;

  bool NextEvent(WindowEvent* event) override;
  bool WaitForEvent(LONGLONG timeoutNs) override;

 private:
  bool StartVideo();
  WindowRecord* FindWindow(Uint32 windowId);
  bool Translate(const SDL_Event& sdlEvent, WindowEvent* event);

  bool videoStarted = false;
  std::map<Uint32, WindowRecord*> windowsById;
  std::optional<SDL_Event> waitedEvent;  // taken by a wait, handed out next
};
