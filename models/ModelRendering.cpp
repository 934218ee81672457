/*
 * Draws a model through Direct3D 9: the world matrix and buffers are set once, then each batch
 * sets its material and texture before its draw call. The first failed bind or draw ends the call,
 * leaving later batches undrawn.
 */
#include "models/ModelRendering.h"

#include "core/LogScope.h"
#include "graphics/IB.h"
#include "graphics/IGraphics.h"
#include "graphics/Texture.h"
#include "graphics/VB.h"

HRESULT RenderModel(LogScope& scope, const char* sourceFile, const ModelDraw& draw) {
  IDirect3DDevice9* device = draw.graphics ? draw.graphics->GetDevice() : nullptr;
  if (device == nullptr) return scope.Fail("IGraphics return NULL d3dDev", sourceFile, __LINE__, E_FAIL);
  device->SetTransform(D3DTS_WORLD, draw.world);
  if (scope.CheckResult("-", sourceFile, __LINE__, draw.vertexBuffer->Active(0)) < 0) return TSE_SUBFUNCTION;
  if (scope.CheckResult("-", sourceFile, __LINE__, draw.indexBuffer->Active()) < 0) return TSE_SUBFUNCTION;

  for (unsigned i = 0; i < draw.batchCount; ++i) {
    const ModelBatch batch = draw.batchAt(draw.context, i);
    if (batch.indexCount == 0) continue;
    device->SetMaterial(batch.material);
    if (batch.texture) {
      if (scope.CheckResult("-", sourceFile, __LINE__, batch.texture->Active(0)) < 0) return TSE_SUBFUNCTION;
    } else {
      // Stage 0 would otherwise keep the texture of the batch before.
      draw.graphics->DisableTexture(0);
    }
    // Tested here because ValidateDevice judges the state currently set, so a batch must be bound
    // first. A failed validation is logged but does not stop the drawing.
    if (*draw.validationPending) {
      *draw.validationPending = false;
      DWORD passes = 0;
      scope.CheckResult("IDirect3DDevice9::ValidateDevice() failed", sourceFile, __LINE__,
                        device->ValidateDevice(&passes));
      if (passes != 1) {
        String warning("This device seem to require ");
        warning.AppendNumber(static_cast<unsigned>(passes)).Append(" passes for this model's rendering");
        scope.Log(LogType::Warning, warning, sourceFile, __LINE__);
      }
    }
    // A triangle list uses three indices per triangle: an indexCount of 36 draws 12 triangles.
    const HRESULT hr = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, batch.minVertexIndex, batch.numVertices,
                                                    batch.startIndex, batch.indexCount / 3);
    if (scope.CheckResult("IDirect3DDevice9::DrawIndexedPrimitive() failed", sourceFile, __LINE__, hr) < 0) {
      return TSE_SUBFUNCTION;
    }
  }
  return S_OK;
}
