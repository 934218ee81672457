/*
 * Keeps one ScriptState that a test changes through ScriptedInput and that the input layer reads
 * through a backend and the device sources it opens. Constructing a ScriptedInput publishes the
 * state through a weak global and registers a function that wraps it in a new backend each time it
 * is called. Backends and sources share ownership of the state, so they stay usable after the
 * ScriptedInput is gone. Intercept logs each call it is told of and decides whether that call gets
 * a scripted failure, while the sources copy out records and keep the open and acquired counts.
 */
#include "platform/dinput/ScriptedInput.h"

#include <cstring>
#include <map>
#include <stdexcept>
#include <utility>

namespace {

const char* CallName(InputCall call) {
  switch (call) {
    case InputCall::DirectInput8Create:
      return "DirectInput8Create";
    case InputCall::EnumDevices:
      return "EnumDevices";
    case InputCall::CreateDevice:
      return "CreateDevice";
    case InputCall::SetDataFormat:
      return "SetDataFormat";
    case InputCall::SetCooperativeLevel:
      return "SetCooperativeLevel";
    case InputCall::Acquire:
      return "Acquire";
    case InputCall::Unacquire:
      return "Unacquire";
    case InputCall::Poll:
      return "Poll";
    case InputCall::GetDeviceState:
      return "GetDeviceState";
  }
  return "";
}

// The result is both the log entry and the key of the failure map, so Fail and Intercept must
// spell names the same way. The kind is ignored for the two calls that get no device prefix.
std::string FullName(InputCall call, DeviceKind kind) {
  if (call == InputCall::DirectInput8Create || call == InputCall::EnumDevices) return CallName(call);
  return std::string(DeviceKindName(kind)) + "." + CallName(call);
}

// Builds each valid name and compares, so a new InputCall must be added to this array as well as
// to CallName, or Fail will reject it.
bool IsCallName(const std::string& name) {
  const InputCall calls[] = {
      InputCall::DirectInput8Create,  InputCall::EnumDevices, InputCall::CreateDevice, InputCall::SetDataFormat,
      InputCall::SetCooperativeLevel, InputCall::Acquire,     InputCall::Unacquire,    InputCall::Poll,
      InputCall::GetDeviceState};
  for (InputCall call : calls) {
    for (DeviceKind kind : {DeviceKind::Keyboard, DeviceKind::Mouse, DeviceKind::Joystick}) {
      if (FullName(call, kind) == name) return true;
    }
  }
  return false;
}

struct Controller {
  std::string name;
  DIJOYSTATE state{};
  bool attached = true;
};

// The index alone tells the GUIDs apart. Controllers are appended and never erased, so an index,
// and with it the GUID, keeps naming the same controller after others are unplugged.
GUID ControllerGuid(int index) {
  return {static_cast<DWORD>(index), 0x5343, 0x5249, {'S', 'c', 'r', 'i', 'p', 't', 'e', 'd'}};
}

}  // namespace

struct ScriptState {
  struct Failure {
    HRESULT hr;
    int times;
  };

  bool foreground = true;
  BYTE keys[256] = {};
  DIMOUSESTATE mouse{};
  std::vector<Controller> controllers;
  // Holds one entry per call name; a second Fail for the same name replaces the first one's result
  // and count.
  std::map<std::string, Failure> failures;
  std::vector<std::string> calls;
  // Both counters are indexed by Slot, which relies on the three device kinds having the values 0
  // to 2.
  int openDevices[3] = {};
  int acquiredDevices[3] = {};
  IDirectInput8A* lastDirectInput = nullptr;
  int liveDirectInputs = 0;
};

namespace {

// Weak, so that this global does not keep a finished test's state alive.
std::weak_ptr<ScriptState> activeScript;

int Slot(DeviceKind kind) { return static_cast<int>(kind); }

class ScriptedSource final : public DeviceSource {
 public:
  ScriptedSource(std::shared_ptr<ScriptState> state, DeviceKind kind, int controller)
      : state(std::move(state)), kind(kind), controller(controller) {
    // The parameter of the same name is empty after the move, so the member has to be named
    // through this.
    ++this->state->openDevices[Slot(kind)];
  }
  ~ScriptedSource() override {
    // Gives back the acquired count if the device is destroyed while still acquired; otherwise
    // IsAcquired would stay true for its kind.
    SetAcquired(false);
    --state->openDevices[Slot(kind)];
  }
  ScriptedSource(const ScriptedSource&) = delete;
  ScriptedSource& operator=(const ScriptedSource&) = delete;

  // The kind is tested first because a keyboard or mouse has controller -1, which must not index
  // the vector.
  bool IsAttached() const override { return kind != DeviceKind::Joystick || state->controllers[controller].attached; }

  void SetAcquired(bool value) override {
    // Repeating the current value changes nothing, so one source adds at most 1 to the acquired
    // count.
    if (value == acquired) return;
    acquired = value;
    state->acquiredDevices[Slot(kind)] += value ? 1 : -1;
  }

  void Read(void* record) override {
    switch (kind) {
      case DeviceKind::Keyboard:
        std::memcpy(record, state->keys, sizeof(state->keys));
        break;
      case DeviceKind::Mouse:
        std::memcpy(record, &state->mouse, sizeof(state->mouse));
        // The motion lives in the shared state, so with two mouse sources open the first to read
        // takes it and the second gets zeros.
        state->mouse.lX = state->mouse.lY = state->mouse.lZ = 0;
        break;
      case DeviceKind::Joystick:
        std::memcpy(record, &state->controllers[controller].state, sizeof(DIJOYSTATE));
        break;
    }
  }

 private:
  std::shared_ptr<ScriptState> state;
  DeviceKind kind;
  int controller;
  bool acquired = false;
};

class ScriptedBackend final : public InputBackend {
 public:
  explicit ScriptedBackend(std::shared_ptr<ScriptState> state) : state(std::move(state)) {}

  HRESULT Intercept(InputCall call, DeviceKind kind) override {
    std::string name = FullName(call, kind);
    // Logged before the failure lookup, so that calls made to fail appear in the log too.
    state->calls.push_back(name);
    auto failure = state->failures.find(name);
    if (failure == state->failures.end()) return S_OK;
    HRESULT hr = failure->second.hr;
    // With times 2, the first call leaves 1 and the second reaches 0 and erases the entry, so the
    // third succeeds. The result is copied out beforehand because erasing destroys the entry.
    if (--failure->second.times <= 0) state->failures.erase(failure);
    return hr;
  }

  bool IsForeground(HWND /*window*/) override { return state->foreground; }

  std::vector<ControllerInfo> AttachedControllers() override {
    std::vector<ControllerInfo> attached;
    for (size_t i = 0; i < state->controllers.size(); ++i) {
      const Controller& controller = state->controllers[i];
      // The GUID carries the index in the full list, not the position in this result: with
      // controller 0 unplugged, the first entry returned has the GUID of index 1.
      if (controller.attached) attached.push_back({ControllerGuid(int(i)), ControllerGuid(int(i)), controller.name});
    }
    return attached;
  }

  std::unique_ptr<DeviceSource> Open(DeviceKind kind, const GUID& instance) override {
    int controller = -1;
    if (kind == DeviceKind::Joystick) {
      for (size_t i = 0; i < state->controllers.size(); ++i) {
        if (state->controllers[i].attached && ControllerGuid(int(i)) == instance) controller = int(i);
      }
      if (controller < 0) return nullptr;
    }
    return std::make_unique<ScriptedSource>(state, kind, controller);
  }

  void DirectInputCreated(IDirectInput8A* directInput) override {
    state->lastDirectInput = directInput;
    ++state->liveDirectInputs;
  }

  void DirectInputDestroyed(IDirectInput8A* directInput) override {
    // Destroying an older object leaves the pointer to the newest one alone. Once the newest is
    // destroyed the pointer is NULL, even if older ones still live.
    if (state->lastDirectInput == directInput) state->lastDirectInput = nullptr;
    --state->liveDirectInputs;
  }

 private:
  std::shared_ptr<ScriptState> state;
};

std::shared_ptr<InputBackend> ActiveScriptedBackend() {
  std::shared_ptr<ScriptState> state = activeScript.lock();
  if (!state) return nullptr;
  return std::make_shared<ScriptedBackend>(state);
}

}  // namespace

ScriptedInput::ScriptedInput() : state(std::make_shared<ScriptState>()) {
  activeScript = state;
  SetInputBackendSource(ActiveScriptedBackend);
}

ScriptedInput::~ScriptedInput() {
  SetInputBackendSource(nullptr);
  activeScript.reset();
}

void ScriptedInput::SetForeground(bool foreground) { state->foreground = foreground; }

void ScriptedInput::SetKey(BYTE code, bool down) { state->keys[code] = down ? 0x80 : 0; }

void ScriptedInput::SetMouse(const DIMOUSESTATE& mouse) { state->mouse = mouse; }

int ScriptedInput::AttachController(const std::string& name) {
  Controller controller;
  controller.name = name;
  // A zeroed POV would mean a hat pushed up, so each one is set to the centred value.
  for (DWORD& pov : controller.state.rgdwPOV) pov = 0xFFFFFFFF;
  state->controllers.push_back(controller);
  return int(state->controllers.size()) - 1;
}

void ScriptedInput::SetController(int index, const DIJOYSTATE& joystick) {
  // at throws std::out_of_range for an unknown index; a negative one converts to a huge value and
  // throws as well.
  state->controllers.at(index).state = joystick;
}

void ScriptedInput::Unplug(int index) { state->controllers.at(index).attached = false; }

void ScriptedInput::Fail(const std::string& call, HRESULT hr, int times) {
  // A misspelt name would never match in Intercept, and the test would silently run without its
  // failure.
  if (!IsCallName(call)) throw std::invalid_argument("no such input call: " + call);
  state->failures[call] = {hr, times};
}

const std::vector<std::string>& ScriptedInput::Calls() const { return state->calls; }

void ScriptedInput::ClearCalls() { state->calls.clear(); }

int ScriptedInput::OpenDevices(DeviceKind kind) const { return state->openDevices[Slot(kind)]; }

// A count rather than a flag, so that releasing one of two acquired devices of a kind still
// reports true.
bool ScriptedInput::IsAcquired(DeviceKind kind) const { return state->acquiredDevices[Slot(kind)] > 0; }

IDirectInput8A* ScriptedInput::LastDirectInput() const { return state->lastDirectInput; }

int ScriptedInput::LiveDirectInputs() const { return state->liveDirectInputs; }
