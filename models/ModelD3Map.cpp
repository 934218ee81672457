#include "core/LogScope.h"
#include "models/ModelSceneMeta.h"

namespace {

constexpr char kLogSource[] = "modeld3map";

}  // namespace

HRESULT ModelSceneMeta::LoadD3Map(const String& /*file*/, IGraphics* graphics) {
  LogScope scope(nullptr, "ModelSceneMeta::LoadD3Map()");
  if (graphics == nullptr) {
    scope.CheckResult("Invalid Call/Param", TS_AT, E_INVALIDARG);
    return TSE_SUBFUNCTION;
  }
  return E_FAIL;
}
