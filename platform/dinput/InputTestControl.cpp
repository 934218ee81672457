/*
 * Feeds made-up keyboard, mouse and controller input through SDL itself. Key and mouse events are
 * pushed onto SDL's queue and take effect when PumpSdlEvents hands them to DispatchSdlEvent.
 * Controller input goes through a single virtual joystick, which must be attached before its axes,
 * hats or buttons are set.
 */
#include "platform/dinput/InputTestControl.h"

#include <SDL.h>

#include "platform/dinput/SdlKeyMap.h"
#include "platform/window/SdlEventHub.h"

namespace {

struct VirtualController {
  // Negative while no virtual controller is attached.
  int index = -1;
  SDL_Joystick* joystick = nullptr;
};

VirtualController virtualController;

Uint8 SdlHat(inputtest::Hat position) {
  switch (position) {
    case inputtest::Hat::Centered:
      return SDL_HAT_CENTERED;
    case inputtest::Hat::Up:
      return SDL_HAT_UP;
    case inputtest::Hat::Right:
      return SDL_HAT_RIGHT;
    case inputtest::Hat::Down:
      return SDL_HAT_DOWN;
    case inputtest::Hat::Left:
      return SDL_HAT_LEFT;
  }
  return SDL_HAT_CENTERED;
}

}  // namespace

namespace inputtest {

bool StartSdlEvents() { return SDL_InitSubSystem(SDL_INIT_EVENTS) == 0; }

// SDL counts subsystem users, so call this once for each successful StartSdlEvents.
void StopSdlEvents() { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

std::string SdlError() { return SDL_GetError(); }

bool PushKey(BYTE dikCode, bool down) {
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  // Searches the scancode mapping backwards and takes the first match. It starts at 1 because 0 is
  // SDL_SCANCODE_UNKNOWN, which is also what is sent if no scancode maps to the code.
  for (int candidate = 1; candidate < SDL_NUM_SCANCODES && scancode == SDL_SCANCODE_UNKNOWN; ++candidate) {
    if (DikFromScancode(candidate) == dikCode) scancode = static_cast<SDL_Scancode>(candidate);
  }
  SDL_Event event = {};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = scancode;
  // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative value on
  // error.
  return SDL_PushEvent(&event) == 1;
}

bool PushMouseMotion(int dx, int dy) {
  SDL_Event event = {};
  event.type = SDL_MOUSEMOTION;
  event.motion.xrel = dx;
  event.motion.yrel = dy;
  return SDL_PushEvent(&event) == 1;
}

void PumpSdlEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) DispatchSdlEvent(event);
}

bool AttachVirtualController() {
  if (virtualController.index >= 0) return false;
  // Two axes, four buttons and one hat, so valid axis numbers are 0 and 1, buttons 0 to 3 and the
  // hat 0.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 1);
  if (index < 0) return false;
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  if (joystick == nullptr) {
    // Undoes the attachment, so a failed open leaves no stray device behind.
    SDL_JoystickDetachVirtual(index);
    return false;
  }
  virtualController = {index, joystick};
  return true;
}

bool DetachVirtualController() {
  if (virtualController.index < 0) return false;
  // Closed while the device still exists, then detached.
  SDL_JoystickClose(virtualController.joystick);
  const bool detached = SDL_JoystickDetachVirtual(virtualController.index) == 0;
  virtualController = {};
  return detached;
}

// Counts every joystick SDL sees, real ones included.
int AttachedControllerCount() { return SDL_NumJoysticks(); }

// SDL applies virtual axis, hat and button values at its next joystick update, not at once.
void SetVirtualAxis(int axis, int16_t value) { SDL_JoystickSetVirtualAxis(virtualController.joystick, axis, value); }

void SetVirtualHat(int hat, Hat position) {
  SDL_JoystickSetVirtualHat(virtualController.joystick, hat, SdlHat(position));
}

void SetVirtualButton(int button, bool pressed) {
  SDL_JoystickSetVirtualButton(virtualController.joystick, button, pressed ? SDL_PRESSED : SDL_RELEASED);
}

}  // namespace inputtest
