// A scripted input system for tests: while a ScriptedInput exists,
// DirectInput8Create makes DirectInput objects whose devices read the
// records set here, whose calls are recorded by name, and whose calls can be
// made to fail.
//
// Call names: "DirectInput8Create", "EnumDevices", and "<Device>.<Call>" with
// Device one of Keyboard, Mouse, Joystick and Call one of CreateDevice,
// SetDataFormat, SetCooperativeLevel, Acquire, Unacquire, Poll,
// GetDeviceState ("Mouse.Acquire").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dinput/DirectInput8.h"
#include "platform/dinput/InputBackend.h"

struct ScriptState;

class ScriptedInput {
 public:
  ScriptedInput();
  ~ScriptedInput();
  ScriptedInput(const ScriptedInput&) = delete;
  ScriptedInput& operator=(const ScriptedInput&) = delete;

  // Whether the application's window is in front (true at start); foreground
  // devices cannot be acquired, and lose their acquisition, while it is not.
  void SetForeground(bool foreground);

  void SetKey(BYTE code, bool down);
  // The motion is read once, the buttons until they change.
  void SetMouse(const DIMOUSESTATE& state);
  // Adds an attached controller; returns its index for the calls below.
  int AttachController(const std::string& name = "Scripted Controller");
  void SetController(int index, const DIJOYSTATE& state);
  void Unplug(int index);

  // The next `times` calls of that name return hr without running. Throws
  // std::invalid_argument for a name that is no call.
  void Fail(const std::string& call, HRESULT hr, int times = 1);
  // Every call made, by name, in order; failed ones included.
  const std::vector<std::string>& Calls() const;
  void ClearCalls();

  int OpenDevices(DeviceKind kind) const;
  bool IsAcquired(DeviceKind kind) const;
  // The DirectInput object made last (NULL before any) and how many live.
  IDirectInput8A* LastDirectInput() const;
  int LiveDirectInputs() const;

 private:
  std::shared_ptr<ScriptState> state;
};
