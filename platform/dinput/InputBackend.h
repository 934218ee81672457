// What the DirectInput objects ask of the system below them. The device rules
// (data formats, cooperative levels, acquisition, focus loss) live in the
// devices themselves; a backend only says where data comes from.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dinput/DirectInput8.h"

enum class DeviceKind { Keyboard, Mouse, Joystick };

enum class InputCall {
  DirectInput8Create,
  EnumDevices,
  CreateDevice,
  SetDataFormat,
  SetCooperativeLevel,
  Acquire,
  Unacquire,
  Poll,
  GetDeviceState,
};

const char* DeviceKindName(DeviceKind kind);
// The size of the record of each kind's data format.
DWORD RecordSize(DeviceKind kind);

// The data of one open device.
class DeviceSource {
 public:
  virtual ~DeviceSource() = default;
  // False once a controller has been removed.
  virtual bool IsAttached() const { return true; }
  virtual void SetAcquired(bool /*acquired*/) {}
  // Brings polled data up to date.
  virtual void Update() {}
  // Fills a record of RecordSize(kind) bytes; relative data restarts from zero.
  virtual void Read(void* record) = 0;
};

struct ControllerInfo {
  GUID instance;
  GUID product;
  std::string name;
};

class InputBackend {
 public:
  virtual ~InputBackend() = default;
  // Called at the start of every call; a failure is returned by the call
  // instead of running it. kind is meaningless for DirectInput8Create.
  virtual HRESULT Intercept(InputCall /*call*/, DeviceKind /*kind*/) { return S_OK; }
  virtual bool IsForeground(HWND window) = 0;
  virtual std::vector<ControllerInfo> AttachedControllers() = 0;
  // NULL when the device cannot be opened.
  virtual std::unique_ptr<DeviceSource> Open(DeviceKind kind, const GUID& instance) = 0;
  virtual void DirectInputCreated(IDirectInput8A* /*directInput*/) {}
  virtual void DirectInputDestroyed(IDirectInput8A* /*directInput*/) {}
};

std::shared_ptr<InputBackend> CreateSdlInputBackend();
// Gives the backend of a DirectInput object about to be made, or NULL for the
// SDL one. Tests install one while they script the input (ScriptedInput.h);
// NULL removes it.
using InputBackendSource = std::shared_ptr<InputBackend> (*)();
void SetInputBackendSource(InputBackendSource source);
