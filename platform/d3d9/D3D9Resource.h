// What vertex buffers, index buffers and textures share: the public reference
// count, the device reference it holds, and internal binding references.
//
// A resource lives until the application has released it and no device
// binding uses it any more; then its data and the device's record of it go.
// The device forgets its address at the same time, so a later object that the
// allocator puts at that address is a new object to the device, and a stale
// pointer to the old one is refused until then.
#pragma once

#include "platform/d3d9/Direct3D9.h"

class D3D9Device;

class D3D9Resource {
 public:
  // The device reference is taken when the device adopts the resource.
  D3D9Resource(D3D9Device* device, D3DPOOL pool) : device(device), pool(pool) {}
  virtual ~D3D9Resource() = default;
  D3D9Resource(const D3D9Resource&) = delete;
  D3D9Resource& operator=(const D3D9Resource&) = delete;

  D3D9Device* Device() const { return device; }
  D3DPOOL Pool() const { return pool; }
  ULONG PublicCount() const { return publicCount; }
  // The address of the interface the application holds; the device's key for this resource.
  const void* Interface() const { return interfaceAddress; }
  void Adopted(const void* address) { interfaceAddress = address; }
  void Bind() { ++bindCount; }
  // The last binding of a released resource ends it: the caller must not touch it afterwards.
  void Unbind();
  // Frees the resource's memory and OpenGL objects, with the context usable.
  virtual void FreeData() = 0;

 protected:
  ULONG AddPublicRef() { return publicCount == 0 ? 0 : ++publicCount; }
  // At 0 the device reference goes too, which may destroy the device and this object:
  // the caller must not touch members afterwards.
  ULONG ReleasePublicRef();

 private:
  // Frees the data, then the device's record: `this` is gone afterwards.
  void Retire();

  D3D9Device* device;
  D3DPOOL pool;
  const void* interfaceAddress = nullptr;
  ULONG publicCount = 1;
  ULONG bindCount = 0;
};
