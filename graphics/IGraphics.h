// The graphics manager: device, screen modes, lights, camera, frame, resources.
#pragma once

#include "core/IObject.h"
#include "graphics/ScreenMode.h"
#include "platform/d3d9/D3D9Types.h"

class String;
class ICore;
class IGeometry;
class VB;
class IB;
class Texture;
struct D3DXVECTOR3;
class IDirect3DDevice9;

// The calls have an order: Init makes the Direct3D object, and the first SetScreenMode after it
// makes the device. Until then GetDevice returns NULL and UpdateAndRender draws nothing.
class IGraphics : public IObject {
 public:
  virtual HRESULT Reserved(DWORD first, DWORD second) = 0;
  virtual HRESULT SetCamera(const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up) = 0;
  virtual HRESULT GetCamera(D3DXVECTOR3* eye, D3DXVECTOR3* at, D3DXVECTOR3* up) = 0;
  virtual bool IsWindowed() = 0;
  virtual HRESULT SetScreenMode(const ScreenMode* mode) = 0;
  virtual HRESULT GetScreenMode(ScreenMode* out) = 0;
  virtual HRESULT SetLightning(bool enable, D3DCOLOR ambient) = 0;
  virtual unsigned GetMaxActiveLights() = 0;
  virtual HRESULT SetLight(unsigned index, bool enable, const D3DLIGHT9* light) = 0;
  virtual HRESULT SetStencilShadow(bool enable) = 0;
  // S_FALSE is no failure: there was no device, the call came from inside a frame, or the device
  // is lost, and the caller just tries again later. A negative or NaN time is refused with an
  // error.
  virtual HRESULT UpdateAndRender(float elapsedSeconds) = 0;
  virtual HRESULT RegisterGeometry(IGeometry* geometry) = 0;
  virtual HRESULT RemoveGeometry(IGeometry* geometry) = 0;
  virtual HRESULT CreateVB(DWORD fvf, unsigned vertexCount, bool dynamic, VB** out) = 0;
  virtual HRESULT CreateIB(unsigned indexCount, bool dynamic, IB** out) = 0;
  virtual HRESULT CreateTexture(const String& fileName, Texture** out) = 0;
  virtual HRESULT DisableTexture(unsigned stage) = 0;
  virtual IDirect3DDevice9* GetDevice() = 0;
  virtual HRESULT Init(ICore* core, HWND window) = 0;
  virtual HRESULT UpdateScreenMode() = 0;
  // RegisterGeometry forwards to this one, so both put the geometry into the same list.
  virtual HRESULT AddGeometry(IGeometry* geometry) = 0;

 protected:
  // Protected, so that nobody deletes a manager through the interface; its life ends through the
  // reference count.
  ~IGraphics() = default;
};

// Makes a graphics manager with one reference, or NULL; only the core calls it.
IGraphics* CreateGraphicsObject();
