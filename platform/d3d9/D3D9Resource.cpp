#include "platform/d3d9/D3D9Resource.h"

#include "platform/d3d9/D3D9Device.h"

D3D9Resource::D3D9Resource(D3D9Device* device, D3DPOOL pool) : device(device), pool(pool) { device->AddRef(); }

void D3D9Resource::Unbind() {
  if (bindCount > 0) --bindCount;
  if (bindCount == 0 && publicCount == 0 && !freed) {
    freed = true;
    FreeData();
  }
}

ULONG D3D9Resource::ReleasePublicRef() {
  if (publicCount == 0) return 0;  // a release too many: harmless here
  if (--publicCount > 0) return publicCount;
  if (bindCount == 0 && !freed) {
    freed = true;
    FreeData();
  }
  device->Release();
  return 0;
}
