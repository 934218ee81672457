// Everything a draw depends on, kept on the CPU and applied to OpenGL only when
// a draw or clear needs it.
#pragma once

#include <map>

#include "platform/d3d9/Direct3D9.h"

class D3D9Resource;

constexpr DWORD kMaxStages = 8;
constexpr DWORD kMaxStreams = 16;
constexpr DWORD kRenderStateCount = 256;
constexpr DWORD kStageStateCount = 33;
constexpr DWORD kSamplerStateCount = 14;

struct D3D9LightEntry {
  D3DLIGHT9 light;
  bool enabled;
};

struct D3D9StreamBinding {
  D3D9Resource* buffer;
  UINT offset;
  UINT stride;
};

struct D3D9StateBlock {
  DWORD renderStates[kRenderStateCount];
  DWORD stageStates[kMaxStages][kStageStateCount];
  DWORD samplerStates[kMaxStages][kSamplerStateCount];
  D3DMATRIX world;
  D3DMATRIX view;
  D3DMATRIX projection;
  D3DMATERIAL9 material;
  std::map<DWORD, D3D9LightEntry> lights;
  DWORD fvf;
  // Bindings hold internal references only (see D3D9Resource).
  D3D9Resource* textures[kMaxStages];
  D3D9StreamBinding streams[kMaxStreams];
  D3D9Resource* indices;

  // Direct3D's defaults; the depth test is on only when there is an automatic depth buffer.
  void SetDefaults(bool autoDepthStencil);
};

D3DMATRIX IdentityMatrix();
// The light Direct3D makes when an index that was never set is enabled.
D3DLIGHT9 DefaultLight();
