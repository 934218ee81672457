// The text font: texts queued each frame in pixels, screen units or world space.
#pragma once

#include "core/IGeometry.h"
#include "platform/d3dx/D3DXMath.h"

class IGraphics;

class IFont : public IGeometry {
 public:
  virtual HRESULT UpdateAndRender(const String& text, D3DCOLOR colour, D3DCOLOR colour2, uint32_t size, uint32_t x,
                                  uint32_t y, float dirX, float dirY) = 0;
  virtual HRESULT UpdateAndRender(const String& text, D3DCOLOR colour, D3DCOLOR colour2, float size, float x, float y,
                                  float dirX, float dirY) = 0;
  virtual HRESULT UpdateAndRender(const String& text, D3DCOLOR colour, D3DCOLOR colour2, float size,
                                  D3DXVECTOR3 position, D3DXVECTOR3 direction, D3DXVECTOR3 down) = 0;
  virtual HRESULT GetExtendText2D(const String& text, uint32_t size, float dirX, float dirY, uint32_t* width,
                                  uint32_t* height) = 0;
  virtual HRESULT GetExtendText2DScaled(const String& text, float size, float dirX, float dirY, float* width,
                                        float* height) = 0;
  virtual HRESULT GetExtendText3D(const String& text, float size, D3DXVECTOR3 direction, D3DXVECTOR3 down,
                                  D3DXVECTOR3* extent) = 0;

 protected:
  ~IFont() = default;
};

// The core factory's creator for the type "font"; the command is the glyph
// texture's path. The font keeps the graphics reference that its caller took.
HRESULT CreateFont(const String& type, const String& command, IGraphics* graphics, IObject** out);
