/*
 * Drives the window code without a user by putting synthetic events on SDL's own queue. The push
 * calls look up the SDL window behind an HWND, fill in an event and return once it is queued, so
 * its effect shows only after the message loop has taken and translated it. Key codes are mapped
 * one way for pushing and back again for listening.
 */
#include "platform/window/WindowTestControl.h"

#include <SDL.h>

#include <utility>

#include "platform/window/SdlEventHub.h"
#include "platform/window/WindowHandle.h"
#include "platform/window/WindowSystem.h"

namespace {

struct KeyName {
  WPARAM virtualKey;
  SDL_Keycode sdlKey;
};

// Searched in both directions, so each virtual key and each SDL key may appear only once.
const KeyName kNamedKeys[] = {{VK_ESCAPE, SDLK_ESCAPE}, {VK_RETURN, SDLK_RETURN}, {VK_SPACE, SDLK_SPACE}};

SDL_Keycode SdlKey(WPARAM virtualKey) {
  // SDL's letter codes are the lower-case characters: 'C' is 'A' + 2 and becomes SDLK_a + 2,
  // SDLK_c.
  if (virtualKey >= 'A' && virtualKey <= 'Z') return static_cast<SDL_Keycode>(SDLK_a + (virtualKey - 'A'));
  if (virtualKey >= '0' && virtualKey <= '9') return static_cast<SDL_Keycode>(SDLK_0 + (virtualKey - '0'));
  for (const KeyName& key : kNamedKeys) {
    if (key.virtualKey == virtualKey) return key.sdlKey;
  }
  return SDLK_UNKNOWN;
}

WPARAM VirtualKey(SDL_Keycode sdlKey) {
  if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return static_cast<WPARAM>('A' + (sdlKey - SDLK_a));
  if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return static_cast<WPARAM>('0' + (sdlKey - SDLK_0));
  for (const KeyName& key : kNamedKeys) {
    if (key.sdlKey == sdlKey) return key.virtualKey;
  }
  return 0;
}

Uint8 SdlWindowEvent(windowtest::PlatformEvent event) {
  switch (event) {
    case windowtest::PlatformEvent::FocusLost:
      return SDL_WINDOWEVENT_FOCUS_LOST;
    case windowtest::PlatformEvent::FocusGained:
      return SDL_WINDOWEVENT_FOCUS_GAINED;
    case windowtest::PlatformEvent::Minimized:
      return SDL_WINDOWEVENT_MINIMIZED;
    case windowtest::PlatformEvent::Restored:
      return SDL_WINDOWEVENT_RESTORED;
    case windowtest::PlatformEvent::Close:
      return SDL_WINDOWEVENT_CLOSE;
  }
  return SDL_WINDOWEVENT_NONE;
}

Uint32 WindowId(HWND window) {
  SDL_Window* sdlWindow = GetSdlWindow(window);
  // SDL gives no window the ID 0, so an event for an unknown handle is still pushed but names no
  // window.
  return sdlWindow != nullptr ? SDL_GetWindowID(sdlWindow) : 0;
}

}  // namespace

namespace windowtest {

bool PushWindowEvent(HWND window, PlatformEvent platformEvent) {
  SDL_Event event = {};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = WindowId(window);
  event.window.event = SdlWindowEvent(platformEvent);
  // SDL_PushEvent returns 0 when an event filter drops the event and a negative value on error;
  // both count as failure here.
  return SDL_PushEvent(&event) == 1;
}

bool PushKeyDown(HWND window, WPARAM virtualKey) {
  SDL_Event event = {};
  event.type = SDL_KEYDOWN;
  event.key.windowID = WindowId(window);
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = SdlKey(virtualKey);
  return SDL_PushEvent(&event) == 1;
}

bool PushQuit() {
  SDL_Event event = {};
  event.type = SDL_QUIT;
  return SDL_PushEvent(&event) == 1;
}

std::string SdlError() { return SDL_GetError(); }

bool IsShownBySdl(HWND window) {
  SDL_Window* sdlWindow = GetSdlWindow(window);
  // Asks SDL itself, not the record's visible flag, so it shows whether the native window really
  // followed.
  return sdlWindow != nullptr && (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_SHOWN) != 0;
}

int AddKeyDownListener(std::function<void(WPARAM virtualKey)> listener) {
  return AddSdlEventListener([listener = std::move(listener)](const SDL_Event& event) {
    // A key without a mapping still reaches the listener, as 0.
    if (event.type == SDL_KEYDOWN) listener(VirtualKey(event.key.keysym.sym));
  });
}

void RemoveKeyDownListener(int id) { RemoveSdlEventListener(id); }

// The hook stays with the system current now; one installed later does not inherit it.
void SetIdleHook(std::function<void()> hook) { CurrentWindowSystem().SetIdleHook(std::move(hook)); }

}  // namespace windowtest
