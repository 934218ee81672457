// The core's object factory: type keywords to creation functions.
#include "core/LogScope.h"
#include "core/TSCore.h"
#include "font/IFont.h"
#include "graphics/IGraphics.h"
#include "models/ModelFactory.h"

namespace {

constexpr char kLogSource[] = "tscore";

typedef HRESULT (*Creator)(const String& type, const String& command, IGraphics* graphics, IObject** out);

// Compared exactly and case-sensitively, in this order.
struct TypeKeyword {
  const char* type;
  Creator creator;
};
constexpr TypeKeyword kTypeKeywords[] = {
    {"cal3d", CreateModelSkel},  {"md5", CreateModelSkel}, {"3ds", CreateModelScene},
    {"d3map", CreateModelScene}, {"font", CreateFont},
};

}  // namespace

HRESULT TSCore::CreateObject(const String& type, const String& command, IObject** out) {
  LogScope scope(this, "CreateObject()");
  if (out == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  // Objects hold the graphics manager: without one nothing can be made.
  if (graphics == nullptr) return scope.Fail("Assertion Failed", TS_AT, E_FAIL);

  graphics->AddRef();  // the reference the new object keeps
  HRESULT hr = E_INVALIDARG;
  for (const TypeKeyword& keyword : kTypeKeywords) {
    if (type == keyword.type) {
      hr = keyword.creator(type, command, graphics, out);
      break;
    }
  }
  if (FAILED(hr)) {
    String message("Type : '");
    message.Append(type).Append("'; Command : '").Append(command).Append("'");
    scope.Log(LogType::Error, message, TS_AT);
    graphics->Release();
    return hr;
  }
  if (scope.CheckResult("-", TS_AT, graphics->AddGeometry(static_cast<IGeometry*>(*out))) < 0) {
    return TSE_SUBFUNCTION;
  }
  return S_OK;
}
