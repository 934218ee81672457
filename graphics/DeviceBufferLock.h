// What VB and IB share for their Direct3D buffers: the whole-buffer lock,
// discarding a dynamic buffer's old contents, and the unlock, each checked in
// the caller's scope. A buffer that lost its Direct3D object in a failed
// reset (NULL) refuses both.
#pragma once

#include "core/LogScope.h"
#include "platform/d3d9/Direct3D9.h"

template <class Buffer>
HRESULT LockDeviceBuffer(LogScope& scope, const char* failure, const char* sourceFile, unsigned sourceLine,
                         Buffer* buffer, UINT bytes, bool dynamic, void** data) {
  const HRESULT hr = buffer ? buffer->Lock(0, bytes, data, dynamic ? D3DLOCK_DISCARD : 0) : D3DERR_INVALIDCALL;
  return scope.CheckResult(failure, sourceFile, sourceLine, hr) < 0 ? TSE_SUBFUNCTION : S_OK;
}

template <class Buffer>
HRESULT UnlockDeviceBuffer(LogScope& scope, const char* sourceFile, unsigned sourceLine, Buffer* buffer) {
  const HRESULT hr = buffer ? buffer->Unlock() : D3DERR_INVALIDCALL;
  return scope.CheckResult("-", sourceFile, sourceLine, hr) < 0 ? TSE_SUBFUNCTION : S_OK;
}
