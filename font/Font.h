// The text object: queues texts between two frames and draws each queue once,
// from a 16 x 16 glyph-grid texture, when the graphics manager renders it.
#pragma once

#include "core/ObjectImpl.h"
#include "font/IFont.h"
#include "font/TextEntry.h"
#include "font/TextQueue.h"

class IGraphics;
class VB;
class Texture;

class Font final : public ObjectImpl<Font, IFont> {
 public:
  Font() = default;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  // Releases the resources and gives the graphics manager back; also run on a
  // font whose Init failed.
  ~Font();

  // Stores the texture path, loads the texture and makes both vertex buffers;
  // the graphics manager's reference is kept only on success.
  HRESULT Init(const String& command, IGraphics* graphics);

  const String& GetClassName() override;
  HRESULT Clone(IObject** out) override;

  HRESULT Render() override;
  HRESULT SendCommand(DWORD command, DWORD argument) override;
  HRESULT GetCreationParams(String* type, String* command) override;
  HRESULT GetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) override;
  bool IsShadowCaster() override { return false; }

  HRESULT UpdateAndRender(const String& text, D3DCOLOR colour, D3DCOLOR colour2, uint32_t size, uint32_t x, uint32_t y,
                          float dirX, float dirY) override;
  HRESULT UpdateAndRender(const String& text, D3DCOLOR colour, D3DCOLOR colour2, float size, float x, float y,
                          float dirX, float dirY) override;
  HRESULT UpdateAndRender(const String& text, D3DCOLOR colour, D3DCOLOR colour2, float size, D3DXVECTOR3 position,
                          D3DXVECTOR3 direction, D3DXVECTOR3 down) override;
  HRESULT GetExtendText2D(const String& text, uint32_t size, float dirX, float dirY, uint32_t* width,
                          uint32_t* height) override;
  HRESULT GetExtendText2DScaled(const String& text, float size, float dirX, float dirY, float* width,
                                float* height) override;
  HRESULT GetExtendText3D(const String& text, float size, D3DXVECTOR3 direction, D3DXVECTOR3 down,
                          D3DXVECTOR3* extent) override;

  // The texts waiting for the next Render; for tests.
  unsigned GetQueued2DCount() const { return queue2D.GetCount(); }
  unsigned GetQueued3DCount() const { return queue3D.GetCount(); }

 private:
  IGraphics* graphics = nullptr;
  String command = "NO_FONT";
  TextQueue<TextEntry2D> queue2D;
  TextQueue<TextEntry3D> queue3D;
  VB* vb2D = nullptr;
  VB* vb3D = nullptr;
  Texture* texture = nullptr;
};
