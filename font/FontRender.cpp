#include "core/LogScope.h"
#include "font/Font.h"
#include "font/FontQuads.h"
#include "graphics/IGraphics.h"
#include "graphics/Texture.h"
#include "graphics/VB.h"
#include "platform/d3d9/Direct3D9.h"

namespace {

constexpr char kLogSource[] = "font";

// One validation for the whole process, by the first font that renders.
bool validationPending = true;

void ValidateOnce(LogScope& scope, IDirect3DDevice9* device) {
  if (!validationPending) return;
  validationPending = false;
  DWORD passes = 0;
  scope.CheckResult("IDirect3DDevice9::ValidateDevice() failed", TS_AT, device->ValidateDevice(&passes));
  if (passes != 1) {
    String message("This device seem to require ");
    message.AppendNumber(static_cast<unsigned>(passes)).Append(" passes for this model's rendering");
    scope.Log(LogType::Warning, message, TS_AT);
  }
}

FontVertex2D* VertexPointer(void* data, const TextEntry2D*) { return static_cast<FontVertex2D*>(data); }
FontVertex3D* VertexPointer(void* data, const TextEntry3D*) { return static_cast<FontVertex3D*>(data); }

// Writes a queue's quads into its buffer, locked once, and draws them with one
// call. The world-space pass draws with the identity world matrix.
template <class Entry>
HRESULT DrawQueue(LogScope& scope, IDirect3DDevice9* device, VB* vb, TextQueue<Entry>& queue, bool world) {
  const uint64_t vertices = QueueVertexCount(queue);
  if (vertices == 0) return S_OK;
  if (vertices > vb->GetCount()) return scope.Fail("Too many chars for the VB", TS_AT, E_FAIL);
  void* data = nullptr;
  if (scope.CheckResult("Too many chars for the VB", TS_AT, vb->Lock(&data, nullptr)) < 0) return TSE_SUBFUNCTION;
  WriteQueueQuads(queue, VertexPointer(data, static_cast<const Entry*>(nullptr)));
  vb->Unlock();
  if (scope.CheckResult("-", TS_AT, vb->Active(0)) < 0) return TSE_SUBFUNCTION;
  if (world) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
  }
  const HRESULT drawn = device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices / 3));
  if (scope.CheckResult("IDirect3DDevice9::DrawPrimitive() failed", TS_AT, drawn) < 0) return TSE_SUBFUNCTION;
  return S_OK;
}

}  // namespace

// Texts are queued for one frame: a pass that fails drops its queue (and a
// failed screen pass the world queue too, whose pass does not run), so texts
// never pile up and the next frame draws only what it queued itself.
HRESULT Font::Render() {
  LogScope scope(this, "Render()");
  IDirect3DDevice9* device = graphics ? graphics->GetDevice() : nullptr;
  if (device == nullptr) return scope.Fail("IGraphics return NULL d3dDev", TS_AT, E_FAIL);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

  // Each glyph is texel times vertex colour, in colour and in alpha.
  texture->Active(0);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  ValidateOnce(scope, device);

  if (FAILED(DrawQueue(scope, device, vb2D, queue2D, false))) {
    queue2D.Clear();
    queue3D.Clear();
    return TSE_SUBFUNCTION;
  }
  queue2D.Clear();
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);

  if (FAILED(DrawQueue(scope, device, vb3D, queue3D, true))) {
    queue3D.Clear();
    return TSE_SUBFUNCTION;
  }
  queue3D.Clear();
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  return S_OK;
}
