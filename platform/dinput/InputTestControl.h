// Test-only controls of the SDL input backend: SDL's event subsystem, key and
// mouse events put into SDL's queue and handed on as the window layer's pump
// does, and SDL's virtual game controller. Not part of the DirectInput surface;
// the engine never includes this header.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/WinTypes.h"

namespace inputtest {

// Starts and stops SDL's event subsystem, for tests that have no window.
bool StartSdlEvents();
void StopSdlEvents();
std::string SdlError();

// Each push is false when SDL refuses the event.
// A key by its DirectInput code (DIK_ESCAPE), at the key position it names.
bool PushKey(BYTE dikCode, bool down);
bool PushMouseMotion(int dx, int dy);
// Takes every event from SDL's queue and hands it to the input layer.
void PumpSdlEvents();

// SDL's virtual game controller, 2 axes, 4 buttons and 1 hat; one at a time.
// Attaching it also opens it, so that its values can be set.
bool AttachVirtualController();
bool DetachVirtualController();
// Controllers SDL sees, the virtual one included.
int AttachedControllerCount();
enum class Hat { Centered, Up, Right, Down, Left };
void SetVirtualAxis(int axis, int16_t value);
void SetVirtualHat(int hat, Hat position);
void SetVirtualButton(int button, bool pressed);

}  // namespace inputtest
