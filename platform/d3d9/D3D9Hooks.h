// The layer's side of the test seams. Nothing is installed unless a test armed
// a seam, so on the shipping path each hook is one test of a pointer and the
// defaults below: no fault, no pretence, no log.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/d3d9/D3D9Seams.h"

namespace d3d9hooks {

// The seams the test library has armed, else NULL. Process-wide: the layer runs on one thread.
inline D3D9Seams* installed = nullptr;

inline HRESULT TakeFault(D3D9Call call) { return installed != nullptr ? installed->TakeFault(call) : S_OK; }

inline HRESULT TakeRenderStateFault(D3DRENDERSTATETYPE state) {
  return installed != nullptr ? installed->TakeRenderStateFault(state) : S_OK;
}

inline HRESULT CreateDeviceFault(D3DDEVTYPE type, DWORD behaviorFlags) {
  return installed != nullptr ? installed->CreateDeviceFault(type, behaviorFlags) : S_OK;
}

inline DWORD ValidatePasses() { return installed != nullptr ? installed->ValidatePasses() : 1; }

inline void ApplyGlPretence(std::string* version, std::string* extensions) {
  if (installed != nullptr) installed->ApplyGlPretence(version, extensions);
}

inline bool OffscreenBackBufferForced() { return installed != nullptr && installed->OffscreenBackBufferForced(); }

inline bool DiscardedBuffersFilled() { return installed != nullptr && installed->DiscardedBuffersFilled(); }

inline void LogCall(D3D9Call call, std::initializer_list<uint64_t> args, HRESULT result) {
  if (installed != nullptr) installed->LogCall(call, args, result);
}

inline void CheckGlError(const char* where) {
  if (installed != nullptr) installed->CheckGlError(where);
}

template <class T>
uint64_t Arg(T* pointer) {
  return reinterpret_cast<uintptr_t>(pointer);
}
inline uint64_t Arg(uint32_t value) { return value; }
inline uint64_t Arg(int32_t value) { return static_cast<uint64_t>(static_cast<int64_t>(value)); }

}  // namespace d3d9hooks
