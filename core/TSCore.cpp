/*
 * Creates the core and keeps its links to the graphics and input managers. Each manager is stored
 * without an AddRef on it, while the core adds a reference to itself on the manager's behalf.
 * DetachManager is the orderly way to drop a link; a manager still linked when the core is
 * destroyed is reported and released until its count is 0.
 */
#include "core/TSCore.h"

#include <new>
#include <utility>

#include "core/LogScope.h"
#include "graphics/IGraphics.h"
#include "input/IInput.h"

namespace {

constexpr char kLogSource[] = "tscore";

// Built on first use, so a setter can run during static initialisation, and never deleted, so it
// outlives other statics.
std::function<IGraphics*()>& GraphicsCreator() {
  static auto* creator = new std::function<IGraphics*()>();
  return *creator;
}

std::function<IInput*()>& InputCreator() {
  static auto* creator = new std::function<IInput*()>();
  return *creator;
}

}  // namespace

void SetGraphicsCreator(std::function<IGraphics*()> creator) { GraphicsCreator() = std::move(creator); }

void SetInputCreator(std::function<IInput*()> creator) { InputCreator() = std::move(creator); }

TSCore* TSCore::current = nullptr;
bool TSCore::active = true;
bool TSCore::running = true;

HRESULT CreateCore(ICore** out) {
  LogScope scope(nullptr, "CreateCore()");
  if (out == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  TSCore* core = new (std::nothrow) TSCore();
  *out = core;
  if (core == nullptr) return scope.Fail("Not Enough Memory", TS_AT, E_OUTOFMEMORY);
  // The count starts at 0; this is the reference the caller owns.
  core->AddRef();
  return 0;
}

TSCore::TSCore() : windowTitle("Tessaront"), windowClassName("Tessaront") {
  // The flags are static: a new core must reset what an earlier one left, such as running being
  // false after its window closed.
  active = true;
  running = true;
  current = this;
}

TSCore::~TSCore() {
  LogScope scope(this, "Destructor()");
  // A newer core may have taken this place, and its window messages must keep reaching it.
  if (current == this) current = nullptr;
  // Decided before the release below: a manager that had to be released here
  // was not shut down correctly, even though it is detached afterwards.
  const bool managerLeft = graphics != nullptr || input != nullptr;
  if (graphics != nullptr) {
    // Detaching clears the member while the loop below still needs the pointer. The core's own
    // count is already 0 here, so a manager that releases its core cannot start a second
    // destruction.
    IGraphics* manager = graphics;
    String message("IGraphics not detached ! nRef=");
    // AddRef returns the count with the extra reference in it: with 2 left over it returns 3 and
    // the entry shows 2. The loop gives the extra one back as well.
    message.AppendNumber(manager->AddRef() - 1);
    scope.Log(LogType::Error, message, TS_AT);
    // Its destructor detaches it; the pointer is cleared here as well so a
    // manager that does not can never be reached after it is gone.
    while (manager->Release() != 0) {
    }
    graphics = nullptr;
  }
  if (input != nullptr) {
    IInput* manager = input;
    String message("IInput not detached ! nRef=");
    message.AppendNumber(manager->AddRef() - 1);
    scope.Log(LogType::Error, message, TS_AT);
    while (manager->Release() != 0) {
    }
    input = nullptr;
  }
  if (!managerLeft) scope.Log(LogType::Info, "Tessaront Engine correctly shutdown", TS_AT);
}

const String& TSCore::GetClassName() {
  static const String* name = nullptr;
  return PermanentClassName(name, "TSCore");
}

bool TSCore::IsActive() { return active; }

bool TSCore::IsRunning() { return running; }

HRESULT TSCore::CreateGraphics(IGraphics** out) {
  LogScope scope(this, "CreateGraphics()");
  if (out == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  // A second call makes a second manager and forgets the first.
  IGraphics* manager = GraphicsCreator() ? GraphicsCreator()() : CreateGraphicsObject();
  graphics = manager;
  if (manager == nullptr) return scope.Fail("Assertion Failed", TS_AT, E_FAIL);
  AddRef();  // the manager's reference on the core
  HRESULT hr = manager->Init(this, window);
  if (FAILED(hr)) {
    // It stays attached: the core's destructor releases it.
    return scope.Fail("Graphic manager initialisation failed !", TS_AT, hr);
  }
  *out = manager;
  return 0;
}

HRESULT TSCore::CreateInput(IInput** out) {
  LogScope scope(this, "CreateInput()");
  if (out == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  IInput* manager = InputCreator() ? InputCreator()() : CreateInputObject();
  // Attached before Init, so after a failure, which leaves *out unwritten, the manager can still
  // be reached by DetachManager and the destructor.
  input = manager;
  if (manager == nullptr) return scope.Fail("Assertion Failed", TS_AT, E_FAIL);
  AddRef();
  HRESULT hr = manager->Init(this, instance, window);
  if (FAILED(hr)) return scope.Fail("Input manager initialisation failed !", TS_AT, hr);
  *out = manager;
  return 0;
}

// Only forgets the pointer: no reference, on the manager or on the core, is released here.
HRESULT TSCore::DetachManager(IObject* manager) {
  LogScope scope(this, "DetachManager()");
  if (manager == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  if (graphics != nullptr && manager == graphics) {
    graphics = nullptr;
    return 0;
  }
  if (input != nullptr && manager == input) {
    input = nullptr;
    return 0;
  }
  // The class name is asked of the object itself, so even an unknown manager must still be alive.
  scope.Log(LogType::Error, String("Unknow manager : ") + manager->GetClassName(), TS_AT);
  return E_FAIL;
}
