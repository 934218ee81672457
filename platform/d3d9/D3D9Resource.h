// What vertex buffers, index buffers and textures share: the public reference
// count, the device reference it holds, and internal binding references.
//
// A resource's memory lives until the application has released it and no device
// binding uses it any more. The object itself stays with its device until the
// device goes, so no address is ever handed out twice by one device.
#pragma once

#include "platform/d3d9/Direct3D9.h"

class D3D9Device;

class D3D9Resource {
 public:
  D3D9Resource(D3D9Device* device, D3DPOOL pool);
  virtual ~D3D9Resource() = default;
  D3D9Resource(const D3D9Resource&) = delete;
  D3D9Resource& operator=(const D3D9Resource&) = delete;

  D3D9Device* Device() const { return device; }
  D3DPOOL Pool() const { return pool; }
  ULONG PublicCount() const { return publicCount; }
  void Bind() { ++bindCount; }
  void Unbind();
  // Frees the resource's memory and OpenGL objects; called once, with the context usable.
  virtual void FreeData() = 0;

 protected:
  ULONG AddPublicRef() { return publicCount == 0 ? 0 : ++publicCount; }
  // At 0 the device reference goes too, which may destroy the device and this object:
  // the caller must not touch members afterwards.
  ULONG ReleasePublicRef();

 private:
  D3D9Device* device;
  D3DPOOL pool;
  ULONG publicCount = 1;
  ULONG bindCount = 0;
  bool freed = false;
};
