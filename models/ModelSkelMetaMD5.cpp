// The md5 skeletal format: no loader exists, so every file fails.
#include "models/ModelSkelMeta.h"

namespace {
constexpr char kLogSource[] = "modelmd5";
}  // namespace

HRESULT ModelSkelMeta::LoadMD5(const String& /*file*/, IGraphics* graphics) {
  LogScope scope(nullptr, "ModelSkelMeta::LoadMD5()");
  if (graphics == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  return E_FAIL;
}
