// Renderable objects that the graphics manager updates and draws each frame.
#pragma once

#include "core/IObject.h"

class String;
struct D3DXVECTOR3;

class IGeometry : public IObject {
 public:
  virtual HRESULT Update(float /*elapsedSeconds*/) { return S_OK; }
  virtual HRESULT Render() = 0;
  virtual HRESULT SendCommand(DWORD /*command*/, DWORD /*argument*/) { return S_FALSE; }
  virtual HRESULT GetCreationParams(String* type, String* command) = 0;
  virtual HRESULT GetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) = 0;
  virtual bool IsShadowCaster() { return true; }

 protected:
  ~IGeometry() = default;
};
