// What the test library puts under the Direct3D 9 layer while a test has armed
// it: injected faults, driver pretences, switches, the call log and the OpenGL
// error check. Shipping programs never install one (D3D9Hooks.h).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/d3d9/Direct3D9.h"

// The layer's entry points, as fault-injection targets and call-log tags.
enum class D3D9Call : uint32_t {
  Direct3DCreate9,
  GetAdapterDisplayMode,
  CreateDevice,
  TestCooperativeLevel,
  Reset,
  GetDeviceCaps,
  Clear,
  BeginScene,
  EndScene,
  Present,
  SetRenderState,
  SetSamplerState,
  SetTextureStageState,
  SetTransform,
  SetMaterial,
  SetLight,
  LightEnable,
  SetTexture,
  SetFVF,
  SetStreamSource,
  SetIndices,
  SetVertexShader,
  SetPixelShader,
  CreateVertexBuffer,
  CreateIndexBuffer,
  CreateTexture,
  DrawPrimitive,
  DrawIndexedPrimitive,
  ValidateDevice,
  VertexBufferLock,
  VertexBufferUnlock,
  IndexBufferLock,
  IndexBufferUnlock,
  TextureLockRect,
  TextureUnlockRect,
};

class D3D9Seams {
 public:
  // The result an injected fault gives this call now (S_OK when none); counts the call.
  virtual HRESULT TakeFault(D3D9Call call) = 0;
  virtual HRESULT TakeRenderStateFault(D3DRENDERSTATETYPE state) = 0;
  virtual HRESULT CreateDeviceFault(D3DDEVTYPE type, DWORD behaviorFlags) = 0;
  virtual DWORD ValidatePasses() = 0;
  // Lowers the driver's version text and drops hidden names from its extensions.
  virtual void ApplyGlPretence(std::string* version, std::string* extensions) = 0;
  virtual bool OffscreenBackBufferForced() = 0;
  virtual bool DiscardedBuffersFilled() = 0;
  virtual void LogCall(D3D9Call call, std::initializer_list<uint64_t> args, HRESULT result) = 0;
  // Collects the errors the current context has raised, tagged with `where` (e.g. "Draw").
  virtual void CheckGlError(const char* where) = 0;

 protected:
  ~D3D9Seams() = default;
};
