// A core for tests of the managers and the sample: it pumps nothing, makes
// nothing, and records the managers that detach from it.
#pragma once

#include <functional>
#include <vector>

#include "core/ICore.h"
#include "core/ObjectImpl.h"

// Starts with one reference, the test's own, as an application holds its
// core; its last Release frees nothing, so it lives on the stack or in a
// fixture, and a count that drops below that first reference shows.
class FakeCore final : public ObjectImpl<FakeCore, ICore> {
 public:
  FakeCore() { AddRef(); }

  const String& GetClassName() override;
  HRESULT Init(HINSTANCE, const String&, unsigned, unsigned) override { return S_OK; }
  HRESULT Update() override { return updateResult; }
  bool IsActive() override { return active; }
  bool IsRunning() override { return running; }
  HRESULT CreateGraphics(IGraphics**) override { return E_FAIL; }
  HRESULT CreateInput(IInput**) override { return E_FAIL; }
  HRESULT CreateObject(const String&, const String&, IObject**) override { return E_FAIL; }
  HRESULT SaveWindowRect() override { return S_OK; }
  HRESULT RestoreWindowRect() override;
  HRESULT DetachManager(IObject* manager) override;

  bool active = true;
  bool running = true;
  HRESULT updateResult = S_OK;
  int restoreCalls = 0;
  // What RestoreWindowRect does besides counting (a resize by the "user", say).
  std::function<void()> onRestore;
  std::vector<IObject*> detached;  // every DetachManager, in order

 private:
  friend class ObjectImpl<FakeCore, ICore>;
  void Destroy() {}
};
