// The layer's side of the test controls: injected faults and the call log.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/d3d9/D3D9TestControl.h"

namespace d3d9hooks {

// The result an injected fault gives this call now (S_OK when none); counts the call.
HRESULT TakeFault(d3d9test::Call call);
HRESULT TakeRenderStateFault(D3DRENDERSTATETYPE state);
HRESULT CreateDeviceFault(D3DDEVTYPE type, DWORD behaviorFlags);
DWORD ValidatePasses();
// Lowers the driver's version text and drops hidden names from its extensions, as set by
// LimitGlVersion and HideGlExtension.
void ApplyGlPretence(std::string* version, std::string* extensions);
// The switches of d3d9test::ForceOffscreenBackBuffer and d3d9test::FillDiscardedBuffers.
bool OffscreenBackBufferForced();
bool DiscardedBuffersFilled();

void LogCall(d3d9test::Call call, std::initializer_list<uint64_t> args, HRESULT result);

template <class T>
uint64_t Arg(T* pointer) {
  return reinterpret_cast<uintptr_t>(pointer);
}
inline uint64_t Arg(uint32_t value) { return value; }
inline uint64_t Arg(int32_t value) { return static_cast<uint64_t>(static_cast<int64_t>(value)); }

}  // namespace d3d9hooks
