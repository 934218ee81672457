/*
 * Counts window restores and keeps the detached managers as bare pointers, taking no reference,
 * for a test to compare afterwards.
 */
#include "support/FakeCore.h"

const String& FakeCore::GetClassName() {
  static const String* name = nullptr;
  return PermanentClassName(name, "FakeCore");
}

HRESULT FakeCore::RestoreWindowRect() {
  ++restoreCalls;
  if (onRestore) onRestore();
  return S_OK;
}

HRESULT FakeCore::DetachManager(IObject* manager) {
  detached.push_back(manager);
  return S_OK;
}
