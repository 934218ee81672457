/*
 * Ends a resource once both its public and its binding counts are 0, whichever of the two falls
 * last.
 */
#include "platform/d3d9/D3D9Resource.h"

#include "platform/d3d9/D3D9Device.h"

void D3D9Resource::Unbind() {
  if (bindCount > 0) --bindCount;
  if (bindCount == 0 && publicCount == 0) Retire();
}

ULONG D3D9Resource::ReleasePublicRef() {
  if (publicCount == 0) return 0;  // a release too many: harmless here
  if (--publicCount > 0) return publicCount;
  // Copied because Retire may destroy this object. The device's reference is released last, since
  // Retire still calls into the device.
  D3D9Device* owner = device;
  if (bindCount == 0) Retire();
  owner->Release();
  return 0;
}

void D3D9Resource::Retire() {
  FreeData();
  device->Forget(this);
}
