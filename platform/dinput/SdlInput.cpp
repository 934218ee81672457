// The SDL2 backend: the window layer's pump hands every SDL event to the
// event hub, and each open device keeps its own state from the events it
// listens to. SDL's own keyboard state is not used: events pushed by the
// application never reach it.
#include <SDL.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/dinput/ForegroundWindow.h"
#include "platform/dinput/InputBackend.h"
#include "platform/dinput/SdlKeyMap.h"
#include "platform/window/SdlEventHub.h"

namespace {

constexpr BYTE kDown = 0x80;
// DirectInput's units for one wheel notch.
constexpr LONG kWheelStep = 120;
// Moves SDL's signed axis range of -32768 to 32767 up to 0 to 65535.
constexpr LONG kAxisOffset = 32768;
constexpr DWORD kCentred = 0xFFFFFFFF;

// Listens to the hub while it lives.
class EventListener {
 public:
  // The id is the only handle on the registration. A copy would remove the same id a second time,
  // so copying is deleted.
  explicit EventListener(SdlEventListener listener) : id(AddSdlEventListener(std::move(listener))) {}
  ~EventListener() { RemoveSdlEventListener(id); }
  EventListener(const EventListener&) = delete;
  EventListener& operator=(const EventListener&) = delete;

 private:
  int id;
};

bool IsFocusLoss(const SDL_Event& event) {
  return event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
}

// Starts with all keys up, so a key already held when the device is opened shows only after its
// next key-down event. Events are followed whether or not the device is acquired.
class SdlKeyboard final : public DeviceSource {
 public:
  SdlKeyboard() : listener([this](const SDL_Event& event) { OnEvent(event); }) {}

  void Read(void* record) override { std::memcpy(record, keys, sizeof(keys)); }

 private:
  void OnEvent(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
      BYTE code = DikFromScancode(event.key.keysym.scancode);
      // Code 0 stands for a scancode without a DirectInput code, so slot 0 is never written here.
      if (code != 0) keys[code] = event.type == SDL_KEYDOWN ? kDown : 0;
    } else if (IsFocusLoss(event)) {
      // The key-up events of keys released elsewhere never come.
      std::memset(keys, 0, sizeof(keys));
    }
  }

  BYTE keys[256] = {};
  // Declared last so that it registers once the key array is ready and is removed before the array
  // goes; the callback captures this. The mouse and joystick classes keep the same order.
  EventListener listener;
};

class SdlMouse final : public DeviceSource {
 public:
  SdlMouse() : listener([this](const SDL_Event& event) { OnEvent(event); }) {}

  // Motion counts from the moment the device is acquired.
  void SetAcquired(bool acquired) override {
    // Only the motion is dropped. The buttons keep their tracked state, so one held down during
    // acquisition still reads as down.
    if (acquired) ResetMotion();
  }

  void Read(void* record) override {
    DIMOUSESTATE state{x, y, z, {}};
    std::memcpy(state.rgbButtons, buttons, sizeof(buttons));
    std::memcpy(record, &state, sizeof(state));
    // Each read reports the motion since the previous one, so x events of 3 and 4 read as 7 and
    // then as 0.
    ResetMotion();
  }

 private:
  void ResetMotion() { x = y = z = 0; }

  void OnEvent(const SDL_Event& event) {
    switch (event.type) {
      case SDL_MOUSEMOTION:
        // The flag waits for the next motion event however many clicks or wheel turns come first,
        // and drops just that one.
        if (skipNextMotion) {
          skipNextMotion = false;
        } else {
          x += event.motion.xrel;
          y += event.motion.yrel;
        }
        break;
      case SDL_MOUSEWHEEL:
        // A flipped wheel reports its sign reversed, so it is turned back before scaling: y of 1
        // gives 120 normally and -120 when flipped.
        z += (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y) * kWheelStep;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        SetButton(event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
      case SDL_WINDOWEVENT:
        // The first motion after the pointer enters is measured from where it
        // left, which makes a jump.
        if (event.window.event == SDL_WINDOWEVENT_ENTER) skipNextMotion = true;
        break;
      default:
        break;
    }
  }

  void SetButton(Uint8 button, bool down) {
    // DirectInput orders the buttons left, right, middle, while SDL numbers the middle before the
    // right, so the number cannot serve as an index. Buttons beyond the fourth map to -1 and are
    // ignored.
    int index = button == SDL_BUTTON_LEFT     ? 0
                : button == SDL_BUTTON_RIGHT  ? 1
                : button == SDL_BUTTON_MIDDLE ? 2
                : button == SDL_BUTTON_X1     ? 3
                                              : -1;
    if (index >= 0) buttons[index] = down ? kDown : 0;
  }

  LONG x = 0;
  LONG y = 0;
  LONG z = 0;
  BYTE buttons[4] = {};
  bool skipNextMotion = false;
  EventListener listener;
};

// Angles are in hundredths of a degree clockwise from up, so right and down together, 135 degrees,
// give 13500. A combination that names no direction, such as up with down, counts as centred.
DWORD HatAngle(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP:
      return 0;
    case SDL_HAT_RIGHTUP:
      return 4500;
    case SDL_HAT_RIGHT:
      return 9000;
    case SDL_HAT_RIGHTDOWN:
      return 13500;
    case SDL_HAT_DOWN:
      return 18000;
    case SDL_HAT_LEFTDOWN:
      return 22500;
    case SDL_HAT_LEFT:
      return 27000;
    case SDL_HAT_LEFTUP:
      return 31500;
    default:
      return kCentred;
  }
}

class SdlJoystick final : public DeviceSource {
 public:
  // Takes ownership of an open joystick and closes it in the destructor. The instance id is
  // fetched once here so that OnEvent can recognise this controller's removal.
  explicit SdlJoystick(SDL_Joystick* joystick)
      : joystick(joystick),
        id(SDL_JoystickInstanceID(joystick)),
        listener([this](const SDL_Event& event) { OnEvent(event); }) {}
  ~SdlJoystick() override { SDL_JoystickClose(joystick); }
  SdlJoystick(const SdlJoystick&) = delete;
  SdlJoystick& operator=(const SdlJoystick&) = delete;

  bool IsAttached() const override { return !removed && SDL_JoystickGetAttached(joystick); }

  // Read takes the values left by SDL's last update, so this must run first for fresh ones.
  void Update() override { SDL_JoystickUpdate(); }

  void Read(void* record) override {
    DIJOYSTATE state{};
    // SDL's axis numbers are assigned in this order: axis 2 goes to lZ, axes 6 and 7 to the
    // sliders. Axes past the eighth are dropped, and missing ones stay 0.
    LONG* axes[] = {&state.lX,  &state.lY,  &state.lZ,           &state.lRx,
                    &state.lRy, &state.lRz, &state.rglSlider[0], &state.rglSlider[1]};
    int axisCount = SDL_JoystickNumAxes(joystick);
    for (int i = 0; i < 8 && i < axisCount; ++i) *axes[i] = SDL_JoystickGetAxis(joystick, i) + kAxisOffset;
    int hatCount = SDL_JoystickNumHats(joystick);
    // Missing hats must be set to centred, since the zero from initialisation would read as up.
    for (int i = 0; i < 4; ++i) state.rgdwPOV[i] = i < hatCount ? HatAngle(SDL_JoystickGetHat(joystick, i)) : kCentred;
    int buttonCount = SDL_JoystickNumButtons(joystick);
    for (int i = 0; i < 32 && i < buttonCount; ++i)
      state.rgbButtons[i] = SDL_JoystickGetButton(joystick, i) ? kDown : 0;
    std::memcpy(record, &state, sizeof(state));
  }

 private:
  void OnEvent(const SDL_Event& event) {
    // For a removal event, which holds the instance id, so it can be compared with id directly;
    // for an added event it would be a device index.
    if (event.type == SDL_JOYDEVICEREMOVED && event.jdevice.which == id) removed = true;
  }

  SDL_Joystick* joystick;
  SDL_JoystickID id;
  bool removed = false;
  EventListener listener;
};

// An instance GUID names one attached controller for as long as it stays
// attached: SDL's instance id, under a tag of this layer.
GUID InstanceGuid(SDL_JoystickID id) {
  return {static_cast<DWORD>(id), 0x5453, 0x4A59, {'T', 's', 'J', 'o', 'y', 'I', 'd', 0}};
}

// Copies SDL's GUID byte for byte. It describes the kind of device, so two identical controllers
// can share it; only the instance GUID tells them apart.
GUID ProductGuid(SDL_JoystickGUID sdlGuid) {
  GUID guid;
  static_assert(sizeof(guid) == sizeof(sdlGuid.data), "both GUIDs are 16 bytes");
  std::memcpy(&guid, sdlGuid.data, sizeof(guid));
  return guid;
}

class SdlInputBackend final : public InputBackend {
 public:
  // A failed start is remembered rather than reported: keyboard and mouse still open, and no
  // controllers are listed. SDL counts subsystem starts, so the destructor quits only what was
  // started.
  SdlInputBackend() : joysticksReady(SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {}
  ~SdlInputBackend() override {
    if (joysticksReady) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  SdlInputBackend(const SdlInputBackend&) = delete;
  SdlInputBackend& operator=(const SdlInputBackend&) = delete;

  bool IsForeground(HWND window) override { return IsForegroundWindow(window); }

  std::vector<ControllerInfo> AttachedControllers() override {
    std::vector<ControllerInfo> controllers;
    if (!joysticksReady) return controllers;
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
      const char* name = SDL_JoystickNameForIndex(index);
      // SDL may give no name, and a std::string cannot be built from a null pointer.
      controllers.push_back({InstanceGuid(SDL_JoystickGetDeviceInstanceID(index)),
                             ProductGuid(SDL_JoystickGetDeviceGUID(index)), name ? name : ""});
    }
    return controllers;
  }

  std::unique_ptr<DeviceSource> Open(DeviceKind kind, const GUID& instance) override {
    switch (kind) {
      case DeviceKind::Keyboard:
        return std::make_unique<SdlKeyboard>();
      case DeviceKind::Mouse:
        return std::make_unique<SdlMouse>();
      case DeviceKind::Joystick:
        return OpenJoystick(instance);
    }
    return nullptr;
  }

 private:
  std::unique_ptr<DeviceSource> OpenJoystick(const GUID& instance) {
    if (!joysticksReady) return nullptr;
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
      // Device indexes shift as controllers come and go, so the index is looked up again from the
      // instance id on each open.
      if (InstanceGuid(SDL_JoystickGetDeviceInstanceID(index)) != instance) continue;
      SDL_Joystick* joystick = SDL_JoystickOpen(index);
      if (joystick == nullptr) return nullptr;
      return std::make_unique<SdlJoystick>(joystick);
    }
    return nullptr;
  }

  bool joysticksReady;
};

}  // namespace

std::shared_ptr<InputBackend> CreateSdlInputBackend() { return std::make_shared<SdlInputBackend>(); }
