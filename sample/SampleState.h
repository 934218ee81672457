// The demo's state, shared by its main loop and its input handling.
#pragma once

#include "core/String.h"
#include "platform/d3dx/D3DXMath.h"

// A toggle key's repeat clock: unset until the key is first seen down.
struct ToggleKey {
  bool timeSet = false;
  float nextToggleTime = 0.0f;
};

struct SampleState {
  bool useStencilShadow = true;
  bool lightMoving = true;
  bool wireframe = false;
  bool helpShown = false;
  String helpText;
  D3DXVECTOR3 eye{0.0f, 300.0f, -400.0f};
  D3DXVECTOR3 lookAt{0.0f, 50.0f, 0.0f};
  D3DXVECTOR3 viewUp{0.0f, 1.0f, 0.0f};
  D3DXVECTOR3 worldUp{0.0f, 1.0f, 0.0f};
  // S, L, V, P, F and F1, in that order.
  ToggleKey toggles[6];
};

// The one state of the process.
SampleState& TheSampleState();
