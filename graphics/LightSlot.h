// One of the graphics manager's light slots: which device light it stands for
// and the light last given for it.
#pragma once

#include <cstdint>

#include "platform/d3d9/D3D9Types.h"

constexpr unsigned MAXACTIVELIGHTS = 4;

struct LightSlot {
  int32_t index;  // device light index; -1 while the slot was never used
  bool enabled;   // holds a light that is switched on
  D3DLIGHT9 light;
};
