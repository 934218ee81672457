// The CPU side of stencil shadow volumes: edge connectivity of an index list
// and the extrusion of a caster's silhouette away from a point light. Plain
// functions over arrays, so tests and benchmarks run them without a device.
#pragma once

#include <cstdint>

#include "graphics/TriangleInfo.h"
#include "platform/d3dx/D3DXMath.h"

// How far the far edge of a volume lies, as a multiple of the silhouette
// edge's distance from the light.
constexpr float kShadowExtrusion = 1000.0f;

// Links every edge of the indexCount / 3 triangles to the first triangle
// (lowest number, then lowest edge) that joins the same two index values;
// edges without one stay open (-1). On an edge shared by more than two
// triangles the later link overwrites the earlier, so links need not be
// mutual there. Linear in the number of triangles.
void FindTriangleNeighbours(const uint16_t* indices, unsigned indexCount, TriangleInfo* triangles);

struct ShadowVolumeBuild {
  unsigned vertexCount = 0;  // 6 per silhouette edge written
  bool truncated = false;    // a quad did not fit into the volume buffer
};

// Writes one quad per silhouette edge of the caster, as seen from light (in
// the caster's own coordinates), into volume, at most capacity vertices.
// Returns false, writing no quad, when an index is not below vertexCount.
bool BuildShadowVolume(const D3DXVECTOR3* positions, unsigned vertexCount, const uint16_t* indices, unsigned indexCount,
                       TriangleInfo* triangles, const D3DVECTOR& light, D3DVECTOR* volume, unsigned capacity,
                       ShadowVolumeBuild* result);
