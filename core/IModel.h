// Models: animated or static geometry that casts stencil shadows.
#pragma once

#include "core/GeometryBuffers.h"
#include "core/IGeometry.h"
#include "platform/d3dx/D3DXMath.h"

// Adds weighted animations, a world matrix and access to the vertex and index buffers to the
// geometry interface; the protected destructor keeps callers from deleting through it.
class IModel : public IGeometry {
 public:
  virtual HRESULT AddAnimation(unsigned animationId, float weight) = 0;
  virtual bool IsAnimationActive(unsigned animationId) = 0;
  virtual HRESULT SetMatrix(D3DXMATRIX world) = 0;
  virtual HRESULT GetMatrix(D3DXMATRIX* out) = 0;
  virtual HRESULT GetBuffers(GeometryBuffers* out) = 0;

 protected:
  ~IModel() = default;
};
