/*
 * Refuses all "d3map" loads: a null graphics manager is logged as E_INVALIDARG, any other call
 * returns E_FAIL.
 */
#include "core/LogScope.h"
#include "models/ModelSceneMeta.h"

namespace {

constexpr char kLogSource[] = "modeld3map";

}  // namespace

HRESULT ModelSceneMeta::LoadD3Map(const String& /*file*/, IGraphics* graphics) {
  LogScope scope(nullptr, "ModelSceneMeta::LoadD3Map()");
  if (graphics == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  return E_FAIL;
}
