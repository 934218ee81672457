// One DirectInput device: the rules every backend shares.
#pragma once

#include <memory>

#include "platform/dinput/InputBackend.h"

class DirectInputDevice final : public IDirectInputDevice8A {
 public:
  DirectInputDevice(std::shared_ptr<InputBackend> backend, DeviceKind kind, std::unique_ptr<DeviceSource> source);

  DWORD AddRef() override;
  DWORD Release() override;
  HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT Acquire() override;
  HRESULT Unacquire() override;
  HRESULT Poll() override;
  HRESULT GetDeviceState(DWORD size, void* data) override;

 private:
  ~DirectInputDevice() = default;
  // A foreground device loses its acquisition when its window leaves the
  // foreground; the loss is seen at the next call.
  void CheckForeground();
  void SetAcquired(bool value);
  HRESULT NotAcquiredResult() const { return lost ? DIERR_INPUTLOST : DIERR_NOTACQUIRED; }

  // The backend outlives the source, which may need it to close.
  std::shared_ptr<InputBackend> backend;
  std::unique_ptr<DeviceSource> source;
  DeviceKind kind;
  DWORD refCount = 1;
  bool formatSet = false;
  HWND window = nullptr;
  DWORD cooperativeLevel = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
  bool acquired = false;
  bool lost = false;
};
