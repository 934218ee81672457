/*
 * Applies the rules for format, cooperative level and acquisition to one input device, and leaves
 * the data itself to its DeviceSource. Each call except AddRef and Release goes to the backend's
 * Intercept first and stops there on failure. The acquired and lost flags carry state between
 * calls: lost records that acquisition was taken away rather than given up, and so selects
 * DIERR_INPUTLOST over DIERR_NOTACQUIRED.
 */
#include "platform/dinput/DirectInputDevice.h"

#include <utility>

namespace {

int BitCount(DWORD bits) {
  int count = 0;
  // Each step clears the lowest set bit: 3 becomes 2, then 0, giving a count of 2.
  for (; bits != 0; bits &= bits - 1) ++count;
  return count;
}

}  // namespace

DirectInputDevice::DirectInputDevice(std::shared_ptr<InputBackend> backend, DeviceKind kind,
                                     std::unique_ptr<DeviceSource> source)
    : backend(std::move(backend)), source(std::move(source)), kind(kind) {}

DWORD DirectInputDevice::AddRef() { return ++refCount; }

DWORD DirectInputDevice::Release() {
  if (--refCount > 0) return refCount;
  delete this;
  return 0;
}

HRESULT DirectInputDevice::SetDataFormat(const DIDATAFORMAT* format) {
  if (HRESULT hr = backend->Intercept(InputCall::SetDataFormat, kind); FAILED(hr)) return hr;
  if (format == nullptr) return DIERR_INVALIDPARAM;
  if (acquired) return DIERR_ACQUIRED;
  // Each device takes the one record its kind delivers.
  if (format->dwDataSize != RecordSize(kind)) return DIERR_INVALIDPARAM;
  formatSet = true;
  return DI_OK;
}

HRESULT DirectInputDevice::SetCooperativeLevel(HWND newWindow, DWORD flags) {
  if (HRESULT hr = backend->Intercept(InputCall::SetCooperativeLevel, kind); FAILED(hr)) return hr;
  if (newWindow == nullptr) return E_HANDLE;
  // A count of 0 means neither was chosen and 2 means both; each is refused.
  if (BitCount(flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE)) != 1) return DIERR_INVALIDPARAM;
  if (BitCount(flags & (DISCL_FOREGROUND | DISCL_BACKGROUND)) != 1) return DIERR_INVALIDPARAM;
  if (acquired) return DIERR_ACQUIRED;
  window = newWindow;
  cooperativeLevel = flags;
  return DI_OK;
}

HRESULT DirectInputDevice::Acquire() {
  if (HRESULT hr = backend->Intercept(InputCall::Acquire, kind); FAILED(hr)) return hr;
  if (!formatSet) return DIERR_INVALIDPARAM;
  if (!source->IsAttached()) return DIERR_UNPLUGGED;
  // Runs before the acquired test, so a device whose window has left the foreground is dropped and
  // judged afresh instead of answering DI_NOEFFECT.
  CheckForeground();
  if (acquired) return DI_NOEFFECT;
  // Leaves lost as it was, so reads go on reporting DIERR_INPUTLOST until the window returns and
  // Acquire succeeds.
  if ((cooperativeLevel & DISCL_FOREGROUND) != 0 && !backend->IsForeground(window)) return E_ACCESSDENIED;
  SetAcquired(true);
  lost = false;
  return DI_OK;
}

HRESULT DirectInputDevice::Unacquire() {
  if (HRESULT hr = backend->Intercept(InputCall::Unacquire, kind); FAILED(hr)) return hr;
  // Giving the device up on purpose also forgets an earlier loss, so later reads report
  // DIERR_NOTACQUIRED.
  lost = false;
  if (!acquired) return DI_NOEFFECT;
  SetAcquired(false);
  return DI_OK;
}

HRESULT DirectInputDevice::Poll() {
  if (HRESULT hr = backend->Intercept(InputCall::Poll, kind); FAILED(hr)) return hr;
  if (!source->IsAttached()) return DIERR_UNPLUGGED;
  CheckForeground();
  if (!acquired) return NotAcquiredResult();
  // Keyboard and mouse data arrive by themselves: there is nothing to poll.
  if (kind != DeviceKind::Joystick) return DI_NOEFFECT;
  source->Update();
  return DI_OK;
}

HRESULT DirectInputDevice::GetDeviceState(DWORD size, void* data) {
  if (HRESULT hr = backend->Intercept(InputCall::GetDeviceState, kind); FAILED(hr)) return hr;
  if (data == nullptr) return DIERR_INVALIDPARAM;
  // A controller pulled out while acquired becomes a lost device: this call returns
  // DIERR_INPUTLOST, and the next Acquire returns DIERR_UNPLUGGED.
  if (acquired && !source->IsAttached()) {
    SetAcquired(false);
    lost = true;
  }
  CheckForeground();
  if (!acquired) return NotAcquiredResult();
  // Checked before Read, which fills a whole record without knowing the size of the buffer.
  if (size != RecordSize(kind)) return DIERR_INVALIDPARAM;
  source->Read(data);
  return DI_OK;
}

void DirectInputDevice::CheckForeground() {
  if (!acquired || (cooperativeLevel & DISCL_FOREGROUND) == 0 || backend->IsForeground(window)) return;
  SetAcquired(false);
  lost = true;
}

// The one place that changes the flag, so the source always hears of it.
void DirectInputDevice::SetAcquired(bool value) {
  acquired = value;
  source->SetAcquired(value);
}
