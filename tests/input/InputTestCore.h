// The core an input manager is given in these tests: it counts references and
// records the managers that detach; the managers never destroy it.
#pragma once

#include <vector>

#include "core/ICore.h"
#include "core/String.h"

class InputTestCore final : public ICore {
 public:
  unsigned AddRef() override { return ++refCount; }
  unsigned Release() override { return refCount > 0 ? --refCount : 0; }
  const String& GetClassName() override {
    static const String* name = nullptr;
    if (name == nullptr) name = new String("TSCore");
    return *name;
  }
  HRESULT Clone(IObject** /*out*/) override { return E_FAIL; }
  HRESULT Init(HINSTANCE, const String&, unsigned, unsigned) override { return E_NOTIMPL; }
  HRESULT Update() override { return E_NOTIMPL; }
  bool IsActive() override { return true; }
  bool IsRunning() override { return true; }
  HRESULT CreateGraphics(IGraphics** /*out*/) override { return E_NOTIMPL; }
  HRESULT CreateInput(IInput** /*out*/) override { return E_NOTIMPL; }
  HRESULT CreateObject(const String&, const String&, IObject** /*out*/) override { return E_NOTIMPL; }
  HRESULT SaveWindowRect() override { return E_NOTIMPL; }
  HRESULT RestoreWindowRect() override { return E_NOTIMPL; }
  HRESULT DetachManager(IObject* manager) override {
    detached.push_back(manager);
    return S_OK;
  }

  unsigned refCount = 1;  // the application's
  std::vector<IObject*> detached;
};
