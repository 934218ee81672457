// Stencil shadow volumes: triangle connectivity of the index buffers, and the
// volume of one caster for one light counted into the stencil buffer.
#include <algorithm>

#include "core/GeometryBuffers.h"
#include "core/IModel.h"
#include "core/LogScope.h"
#include "graphics/ShadowDebugFlags.h"
#include "graphics/ShadowVolume.h"
#include "graphics/TSGraphics.h"

namespace {
constexpr char kLogSource[] = "tsgraphstenshad";

// The silhouette lines are drawn in full white whatever the lights give.
D3DMATERIAL9 WhiteMaterial() {
  D3DMATERIAL9 white{};
  white.Diffuse = white.Ambient = white.Specular = white.Emissive = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
  white.Power = 1.0f;
  return white;
}
}  // namespace

bool DrawShadowVolume = false;
bool DrawPossibleSilhouette = false;

HRESULT TSGraphics::GenConnectivityInfos(IB* ib) {
  LogScope scope(this, "GenConnectivityInfos()");
  if (ib == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  FindTriangleNeighbours(ib->indices, ib->indexCount, ib->triangles);
  return S_OK;
}

unsigned TSGraphics::ShadowLightNumber(const LightSlot* light) const {
  static_assert(MAXACTIVELIGHTS < ShadowCasterWarnings::kLightCount, "a number for every slot and one more");
  for (unsigned slot = 0; slot < MAXACTIVELIGHTS; ++slot) {
    if (light == &lights[slot]) return slot;
  }
  return MAXACTIVELIGHTS;  // a light record from outside the manager's slots
}

HRESULT TSGraphics::GenAndRenderShadVol(LightSlot* light, IGeometry* caster) {
  LogScope scope(this, "GenAndRenderShadVol()");
  // Only point lights cast shadows, and only models have the buffers to cast them.
  IModel* model = caster != nullptr && caster->IsShadowCaster() ? dynamic_cast<IModel*>(caster) : nullptr;
  if (light == nullptr || model == nullptr || light->light.Type != D3DLIGHT_POINT)
    return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  GeometryBuffers buffers{nullptr, nullptr};
  if (scope.CheckResult("-", TS_AT, model->GetBuffers(&buffers)) < 0) return TSE_SUBFUNCTION;
  D3DXMATRIX world;
  if (scope.CheckResult("-", TS_AT, model->GetMatrix(&world)) < 0) return TSE_SUBFUNCTION;

  VB* vb = buffers.vertexBuffer;
  IB* ib = buffers.indexBuffer;
  const D3DXVECTOR3* positions = vb != nullptr ? vb->GetPositions() : nullptr;
  if (positions == nullptr || ib == nullptr || ib->indices == nullptr || ib->triangles == nullptr)
    return scope.Fail("Shadow caster without buffers", TS_AT, E_FAIL);
  // Shadows on while no vertex buffer existed yet, or a failed resize, leave none.
  if (shadowVolumeVB == nullptr) return scope.Fail("Assertion Failed", TS_AT, E_FAIL);
  device->SetTransform(D3DTS_WORLD, &world);
  // The volume is built in the caster's own coordinates and drawn through its
  // world matrix, so the light goes the other way. A caster without inverse
  // (scaled to nothing to hide it, say) gets an empty volume: the draws below
  // still leave the states that the frame's lit pass relies on.
  ShadowVolumeBuild build;
  D3DXMATRIX toModel;
  if (D3DXMatrixInverse(&toModel, nullptr, &world) == nullptr) {
    if (shadowWarnings.FirstWithoutInverse(caster)) {
      scope.Log(LogType::Warning, "World matrix without inverse: shadow volume skipped", TS_AT);
    }
  } else {
    const D3DXVECTOR3 lightInWorld(light->light.Position.x, light->light.Position.y, light->light.Position.z);
    D3DXVECTOR3 lightInModel;
    D3DXVec3TransformCoord(&lightInModel, &lightInWorld, &toModel);

    // A dynamic buffer's positions are the shared scratch, which may be shorter.
    unsigned vertexCount = vb->GetCount();
    if (vb->IsDynamic()) vertexCount = std::min(vertexCount, positionScratchCapacity);

    void* data = nullptr;
    if (FAILED(shadowVolumeVB->Lock(&data, nullptr))) return TSE_SUBFUNCTION;
    const bool indicesFit =
        BuildShadowVolume(positions, vertexCount, ib->indices, ib->indexCount, ib->triangles, lightInModel,
                          static_cast<D3DVECTOR*>(data), shadowVolumeVB->GetCount(), &build);
    shadowVolumeVB->Unlock();
    if (!indicesFit) return scope.Fail("Shadow caster index beyond its vertices", TS_AT, E_FAIL);
    // The buffer is not grown here: growing it mid-frame would reallocate the
    // position scratch that skinned casters are read from.
    const unsigned lightNumber = ShadowLightNumber(light);
    if (!build.truncated) {
      shadowWarnings.Fits(caster, lightNumber);
    } else if (shadowWarnings.FirstTruncated(caster, lightNumber)) {
      scope.Log(LogType::Warning, "Shadow volume truncated: too many silhouette edges", TS_AT);
    }
  }
  shadowVolumeVB->Active(0);

  const UINT triangles = build.vertexCount / 3;
  // Front faces of the volume count up, back faces down, where they pass the depth test.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  HRESULT hr = device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
  if (scope.CheckResult("IDirect3DDevice9::DrawPrimitive() failed", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_DECR);
  hr = device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
  if (scope.CheckResult("IDirect3DDevice9::DrawPrimitive() failed", TS_AT, hr) < 0) return TSE_SUBFUNCTION;

  if (DrawPossibleSilhouette) {
    const D3DMATERIAL9 white = WhiteMaterial();
    device->SetMaterial(&white);
    if (!DrawShadowVolume) device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    // Per quad A, B, A', B, B', A': the silhouette edge A-B, then A'-B and B'-A'.
    hr = device->DrawPrimitive(D3DPT_LINELIST, 0, build.vertexCount / 2);
    if (scope.CheckResult("IDirect3DDevice9::DrawPrimitive() failed", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
    if (!DrawShadowVolume) device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  }
  return S_OK;
}
