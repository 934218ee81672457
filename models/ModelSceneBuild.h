// The steps of building a scene model's buffers that need no device: sorting
// the faces by material and the smooth vertex normals. Plain functions over
// arrays, for the loader, the tests and the benchmarks.
#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "platform/base/WinTypes.h"
#include "platform/d3dx/D3DXMath.h"

struct SceneMaterial;

// One material group of one mesh, with face numbers in the merged face list.
struct FaceGroup {
  String materialName;
  uint32_t firstVertex = 0;  // the mesh's first vertex in the merged vertex list
  uint32_t endVertex = 0;    // firstVertex + the mesh's vertex count
  uint32_t faceCount = 0;
  std::unique_ptr<uint32_t[]> faceIds;
  bool spent = false;  // a material took its faces
};

// Writes the faces into sorted, material by material in record order: each
// record takes, in group order, the faces of every group not yet spent whose
// name equals names[r], and gets its startIndex, minVertexIndex, numVertices
// and indexCount. The faces that no record takes follow the last batch in
// face order, so that all 3 x faceCount entries hold vertex indices. faces
// holds 3 indices per face. E_FAIL, with nothing written past sorted, when a
// group names a face past faceCount or a face already taken; E_OUTOFMEMORY.
HRESULT SortFacesByMaterial(const String* names, SceneMaterial* materials, unsigned materialCount, FaceGroup* groups,
                            unsigned groupCount, const uint16_t* faces, unsigned faceCount, uint16_t* sorted);

// For every vertex the normalised sum of the unit face normals
// (P2 - P1) x (P1 - P0) of the triangles that use it, once per corner; a
// zero-length normal is (0, 0, 0). normals has vertexCount entries, and every
// index is below vertexCount.
void ComputeSmoothNormals(const D3DXVECTOR3* positions, unsigned vertexCount, const uint16_t* indices,
                          unsigned triangleCount, D3DXVECTOR3* normals);
