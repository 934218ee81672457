/*
 * Creates the DirectInput object and, through it, devices and controller listings.
 * DirectInput8Create takes a backend from the installed source, or makes the SDL one, and hands it
 * to a DirectInput object. That object passes its CreateDevice and EnumDevices calls to the
 * backend's Intercept first, then asks the backend for device sources or attached controllers.
 * Objects and devices share ownership of the backend, so a device can outlive the object that made
 * it.
 */
#include "platform/dinput/DirectInput8.h"

#include <cstring>
#include <new>
#include <utility>

#include "platform/dinput/DirectInputDevice.h"
#include "platform/dinput/InputBackend.h"

const GUID IID_IDirectInput8A = {0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), DIDF_RELAXIS, 256};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), DIDF_RELAXIS, sizeof(DIMOUSESTATE)};
const DIDATAFORMAT c_dfDIJoystick = {sizeof(DIDATAFORMAT), DIDF_ABSAXIS, sizeof(DIJOYSTATE)};

const char* DeviceKindName(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Keyboard:
      return "Keyboard";
    case DeviceKind::Mouse:
      return "Mouse";
    case DeviceKind::Joystick:
      return "Joystick";
  }
  return "";
}

// DirectInputDevice checks both the data format and the caller's buffer size against this value,
// so it must equal what the source's Read fills in.
DWORD RecordSize(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Keyboard:
      return c_dfDIKeyboard.dwDataSize;
    case DeviceKind::Mouse:
      return c_dfDIMouse.dwDataSize;
    case DeviceKind::Joystick:
      return c_dfDIJoystick.dwDataSize;
  }
  return 0;
}

namespace {

// Consulted at each DirectInput8Create; changing it does not affect objects that already exist.
// Null selects the SDL backend.
InputBackendSource installedSource = nullptr;

// Reference counted from 1, the creator's reference. The private destructor leaves Release as the
// only way to destroy it.
class DirectInput final : public IDirectInput8A {
 public:
  explicit DirectInput(std::shared_ptr<InputBackend> backend) : backend(std::move(backend)) {}

  DWORD AddRef() override { return ++refCount; }

  DWORD Release() override {
    if (--refCount > 0) return refCount;
    // Told before the delete, while the pointer still names a live object.
    backend->DirectInputDestroyed(this);
    delete this;
    return 0;
  }

  HRESULT CreateDevice(REFGUID guid, IDirectInputDevice8A** device, void* outer) override {
    // Any GUID other than the two system ones is taken as a controller instance; Open decides
    // whether it exists.
    DeviceKind kind = guid == GUID_SysKeyboard ? DeviceKind::Keyboard
                      : guid == GUID_SysMouse  ? DeviceKind::Mouse
                                               : DeviceKind::Joystick;
    // Comes before the argument checks, so an intercepted failure wins over DIERR_INVALIDPARAM and
    // leaves *device unwritten.
    if (HRESULT hr = backend->Intercept(InputCall::CreateDevice, kind); FAILED(hr)) return hr;
    if (device == nullptr || outer != nullptr) return DIERR_INVALIDPARAM;
    *device = nullptr;
    std::unique_ptr<DeviceSource> source = backend->Open(kind, guid);
    if (!source) return DIERR_DEVICENOTREG;
    // The device takes over the source and starts with one reference, which passes to the caller.
    auto* made = new (std::nothrow) DirectInputDevice(backend, kind, std::move(source));
    if (made == nullptr) return DIERR_OUTOFMEMORY;
    *device = made;
    return DI_OK;
  }

  HRESULT EnumDevices(DWORD deviceType, LPDIENUMDEVICESCALLBACKA callback, void* context, DWORD flags) override {
    if (HRESULT hr = backend->Intercept(InputCall::EnumDevices, DeviceKind::Joystick); FAILED(hr)) return hr;
    // Game controllers are the only class the engine enumerates; every one
    // listed is attached, so the flags change nothing.
    if (callback == nullptr || deviceType != DI8DEVCLASS_GAMECTRL || (flags & ~DIEDFL_ATTACHEDONLY) != 0) {
      return DIERR_INVALIDPARAM;
    }
    for (const ControllerInfo& controller : backend->AttachedControllers()) {
      // Zeroed for each controller, and valid only during the callback, which must copy what it
      // wants to keep.
      DIDEVICEINSTANCEA instance{};
      instance.dwSize = sizeof(instance);
      instance.guidInstance = controller.instance;
      instance.guidProduct = controller.product;
      instance.dwDevType = DI8DEVTYPE_JOYSTICK;
      // Copies at most 259 characters; the zeroed last byte ends the string, so a 300-character
      // name is cut rather than left open.
      std::strncpy(instance.tszInstanceName, controller.name.c_str(), kMaxPath - 1);
      std::strncpy(instance.tszProductName, controller.name.c_str(), kMaxPath - 1);
      // Stopping early still counts as success.
      if (callback(&instance, context) == DIENUM_STOP) break;
    }
    return DI_OK;
  }

 private:
  ~DirectInput() = default;

  std::shared_ptr<InputBackend> backend;
  DWORD refCount = 1;
};

}  // namespace

void SetInputBackendSource(InputBackendSource source) { installedSource = source; }

HRESULT DirectInput8Create(HINSTANCE /*instance*/, DWORD version, REFIID iid, void** out, void* outer) {
  // Asked before the arguments are checked, so that an installed backend can intercept even a call
  // that would be refused.
  std::shared_ptr<InputBackend> backend = installedSource != nullptr ? installedSource() : nullptr;
  if (backend) {
    if (HRESULT hr = backend->Intercept(InputCall::DirectInput8Create, DeviceKind::Keyboard); FAILED(hr)) return hr;
  }
  if (out == nullptr || outer != nullptr) return DIERR_INVALIDPARAM;
  *out = nullptr;
  // Only an exact match passes: 0x0700 is too old and 0x0900 too new.
  if (version < DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
  if (version > DIRECTINPUT_VERSION) return DIERR_BETADIRECTINPUTVERSION;
  if (iid != IID_IDirectInput8A) return E_NOINTERFACE;
  // The SDL backend is created only once the arguments have been accepted.
  if (!backend) backend = CreateSdlInputBackend();
  if (!backend) return DIERR_OUTOFMEMORY;
  auto* directInput = new (std::nothrow) DirectInput(backend);
  if (directInput == nullptr) return DIERR_OUTOFMEMORY;
  backend->DirectInputCreated(directInput);
  *out = directInput;
  return DI_OK;
}
