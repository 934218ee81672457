// Where each component of a flexible-vertex-format vertex lies.
#pragma once

#include "platform/d3d9/Direct3D9.h"

struct FvfLayout {
  bool valid = false;           // a position type this layer draws
  bool pretransformed = false;  // XYZRHW: pixels, no transform, no lighting
  UINT size = 0;                // bytes of one vertex, also of a format this layer does not draw
  UINT positionSize = 0;        // floats: 3, or 4 for XYZRHW
  int normalOffset = -1;        // -1: absent
  int diffuseOffset = -1;
  int texCoordOffset = -1;  // first texture-coordinate set
  UINT texCoordSize = 0;    // floats of the first set

  static FvfLayout FromFvf(DWORD fvf);
};
