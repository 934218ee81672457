// The reference counting that every engine class shares.
#pragma once

#include "core/IObject.h"
#include "core/String.h"

// Derived is destroyed by its Destroy(), which a class may hide with its own
// (resources unlink themselves from their list instead of being deleted).
template <class Derived, class Interface = IObject>
class ObjectImpl : public Interface {
 public:
  unsigned AddRef() override { return ++refCount; }

  unsigned Release() override {
    if (refCount == 0) return 0;
    if (--refCount > 0) return refCount;
    static_cast<Derived*>(this)->Destroy();
    return 0;
  }

  HRESULT Clone(IObject** /*out*/) override { return E_FAIL; }

  unsigned GetRefCount() const { return refCount; }

 protected:
  void Destroy() { delete static_cast<Derived*>(this); }

  unsigned refCount = 0;
};

// A class name that stays valid while static objects are destroyed at exit.
inline const String& PermanentClassName(const String*& slot, const char* name) {
  if (slot == nullptr) slot = new String(name);
  return *slot;
}
