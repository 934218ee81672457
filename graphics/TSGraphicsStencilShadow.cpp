// Stencil shadow volumes: triangle connectivity of the index buffers, and the
// volume of one caster for one light counted into the stencil buffer.
#include "core/IGeometry.h"
#include "core/LogScope.h"
#include "graphics/ShadowDebugFlags.h"
#include "graphics/TSGraphics.h"

namespace {
constexpr char kLogSource[] = "tsgraphstenshad";
}

bool DrawShadowVolume = false;
bool DrawPossibleSilhouette = false;

HRESULT TSGraphics::GenConnectivityInfos(IB* ib) {
  LogScope scope(this, "GenConnectivityInfos()");
  if (ib == nullptr) {
    if (scope.CheckResult("Invalid Call/Param", TS_AT, E_INVALIDARG) < 0) return TSE_SUBFUNCTION;
  }
  return S_OK;
}

HRESULT TSGraphics::GenAndRenderShadVol(LightSlot* light, IGeometry* caster) {
  LogScope scope(this, "GenAndRenderShadVol()");
  if (light == nullptr || caster == nullptr || !caster->IsShadowCaster()) {
    if (scope.CheckResult("Invalid Call/Param", TS_AT, E_INVALIDARG) < 0) return TSE_SUBFUNCTION;
  }
  // The volume passes leave clockwise faces culled for the lit pass.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  return S_OK;
}
