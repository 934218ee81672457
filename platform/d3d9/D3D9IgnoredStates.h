// What the OpenGL renderer does not draw of what a device is told. The device
// accepts all of it (Direct3D would draw it), and logs each such state once.
//
// Each check fills `out` and returns true when the call sets something the
// renderer ignores; it returns false when the value is drawn as Direct3D
// draws it (including a state set to the value the renderer always uses).
// The text is written only when `out->describe` is set, so a device can ask
// first which state it is and describe it only the once it logs it.
#pragma once

#include "platform/d3d9/Direct3D9.h"

struct IgnoredState {
  // Names the ignored state; with `index`, the device's key for logging it once.
  const char* key = nullptr;
  DWORD index = 0;       // tells apart states that share a key (unnamed render states)
  bool describe = true;  // whether the check writes `text`
  char text[128];        // what the log says, e.g. "D3DRS_ALPHATESTENABLE = 1"
};

bool IgnoredRenderState(DWORD state, DWORD value, IgnoredState* out);
bool IgnoredTextureStageState(DWORD stage, DWORD type, DWORD value, IgnoredState* out);
bool IgnoredSamplerState(DWORD sampler, DWORD type, DWORD value, IgnoredState* out);
// A texture bound to a stage (NULL textures are never ignored).
bool IgnoredTexture(DWORD stage, IgnoredState* out);
bool IgnoredLight(DWORD index, const D3DLIGHT9& light, IgnoredState* out);
bool IgnoredMaterial(const D3DMATERIAL9& material, IgnoredState* out);
// The parts of a vertex format that draws skip, one at a time: specular colour,
// point size, blend weights, texture-coordinate sets after the first.
constexpr unsigned kFvfParts = 4;
bool IgnoredFvf(DWORD fvf, unsigned part, IgnoredState* out);
// A light enabled while `enabledBefore` others already are.
bool IgnoredLightEnable(DWORD index, size_t enabledBefore, IgnoredState* out);
