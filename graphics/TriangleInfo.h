// Per-triangle edge connectivity of an index buffer, and the scratch that
// shadow-volume building writes into it.
#pragma once

#include <cstdint>

struct TriangleEdge {
  uint8_t edgeDone;           // handled in the volume being built
  int32_t neighbourTriangle;  // triangle across this edge, -1 when the edge is open
  int32_t neighbourEdge;      // this edge's number (0..2) in that triangle
};

struct TriangleInfo {
  uint8_t facesLight;  // faces the light of the volume being built
  TriangleEdge edges[3];
};
