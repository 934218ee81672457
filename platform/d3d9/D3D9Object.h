// The Direct3D object: the display mode and device creation.
#pragma once

#include "platform/d3d9/Direct3D9.h"

// Lives on the heap only: the private constructor and destructor leave Create and the last Release
// as the ways to make and end one.
class D3D9Object final : public IDirect3D9 {
 public:
  // NULL when SDL's video cannot start.
  static D3D9Object* Create();

  ULONG AddRef() override { return ++refCount; }
  ULONG Release() override;
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* presentationParameters,
                       IDirect3DDevice9** returnedDeviceInterface) override;

  ULONG RefCount() const { return refCount; }
  static unsigned LiveCount() { return liveCount; }

 private:
  D3D9Object();
  ~D3D9Object();
  HRESULT MakeDevice(D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                     D3DPRESENT_PARAMETERS* presentationParameters, IDirect3DDevice9** out);

  // Starts at 1 for the reference that Create's caller receives. The count is a plain integer, so
  // AddRef and Release need outside synchronization if threads share the object.
  ULONG refCount = 1;
  static unsigned liveCount;
};
