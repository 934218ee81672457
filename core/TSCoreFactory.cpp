#include "core/LogScope.h"
#include "core/TSCore.h"

namespace {

constexpr char kLogSource[] = "tscore";

}  // namespace

// No object can be made yet: the model and font creators come later.
HRESULT TSCore::CreateObject(const String& /*type*/, const String& /*command*/, IObject** out) {
  LogScope scope(this, "CreateObject()");
  if (out == nullptr) {
    scope.CheckResult("Invalid Call/Param", TS_AT, E_INVALIDARG);
    return TSE_SUBFUNCTION;
  }
  scope.CheckResult("Assertion Failed", TS_AT, E_FAIL);
  return E_FAIL;
}
