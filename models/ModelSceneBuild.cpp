/*
 * Prepares mesh data for drawing: SortFacesByMaterial reorders the indices so that each material's
 * faces form one contiguous run, and ComputeSmoothNormals gives each vertex the averaged direction
 * of its triangles.
 */
#include "models/ModelSceneBuild.h"

#include <cstring>
#include <new>

#include "models/ModelSceneMeta.h"

namespace {

// Compares lengths first, so memcmp never reads past the shorter text; case matters.
bool SameName(const String& a, const String& b) {
  return a.GetLength() == b.GetLength() && std::memcmp(a.GetText(), b.GetText(), a.GetLength()) == 0;
}

void CopyFace(const uint16_t* faces, uint32_t face, uint16_t* sorted, unsigned* write) {
  sorted[(*write)++] = faces[3 * face];
  sorted[(*write)++] = faces[3 * face + 1];
  sorted[(*write)++] = faces[3 * face + 2];
}

}  // namespace

// On success sorted, which needs room for 3 * faceCount indices, holds each face exactly once. The
// groups are used up along the way, and a failure leaves materials and groups partly changed.
HRESULT SortFacesByMaterial(const String* names, SceneMaterial* materials, unsigned materialCount, FaceGroup* groups,
                            unsigned groupCount, const uint16_t* faces, unsigned faceCount, uint16_t* sorted) {
  std::unique_ptr<bool[]> taken(new (std::nothrow) bool[faceCount ? faceCount : 1]());
  if (taken == nullptr) return E_OUTOFMEMORY;
  unsigned write = 0;
  uint32_t start = 0;
  for (unsigned r = 0; r < materialCount; ++r) {
    SceneMaterial& material = materials[r];
    material.minVertexIndex = 0xFFFFFFFF;
    material.indexCount = 0;
    uint32_t end = 0;
    for (unsigned g = 0; g < groupCount; ++g) {
      FaceGroup& group = groups[g];
      // A group goes to the first material of its name; a second material with the same name finds
      // it spent and may end with no indices.
      if (group.spent || !SameName(group.materialName, names[r])) continue;
      for (uint32_t k = 0; k < group.faceCount; ++k) {
        const uint32_t face = group.faceIds[k];
        // Refusing out-of-range and repeated faces keeps reads inside faces and writes inside
        // sorted.
        if (face >= faceCount || taken[face]) return E_FAIL;
        taken[face] = true;
        CopyFace(faces, face, sorted, &write);
      }
      material.indexCount += 3 * group.faceCount;
      group.faceIds.reset();
      group.spent = true;
      if (group.firstVertex < material.minVertexIndex) material.minVertexIndex = group.firstVertex;
      if (group.endVertex > end) end = group.endVertex;
    }
    // Spans all the material's groups, gaps included: vertices 10 to 30 and 50 to 80, ends
    // exclusive, give minVertexIndex 10 and numVertices 70.
    material.numVertices = end - material.minVertexIndex;
    // Counted in indices, not faces: materials of 2 and 3 faces start at 0 and 6, and the next at
    // 15.
    material.startIndex = start;
    start += material.indexCount;
  }
  // Not drawn, but the normals, the connectivity and the shadows read them.
  for (uint32_t face = 0; face < faceCount; ++face) {
    if (!taken[face]) CopyFace(faces, face, sorted, &write);
  }
  return S_OK;
}

void ComputeSmoothNormals(const D3DXVECTOR3* positions, unsigned vertexCount, const uint16_t* indices,
                          unsigned triangleCount, D3DXVECTOR3* normals) {
  for (unsigned v = 0; v < vertexCount; ++v) normals[v] = D3DXVECTOR3(0, 0, 0);
  // One pass over the index list adds to each vertex the same normals in the
  // same order as visiting, vertex by vertex, every entry that names it.
  for (unsigned t = 0; t < triangleCount; ++t) {
    const uint16_t* corner = indices + 3 * t;
    const D3DXVECTOR3 p0 = positions[corner[0]], p1 = positions[corner[1]], p2 = positions[corner[2]];
    // The operand order fixes the side the normal points to: corners (0,0,0), (1,0,0), (0,1,0)
    // give (0,0,-1).
    const D3DXVECTOR3 a = p2 - p1, b = p1 - p0;
    D3DXVECTOR3 normal;
    D3DXVec3Cross(&normal, &a, &b);
    // Unit length before summing makes a large triangle weigh no more than a small one.
    D3DXVec3Normalize(&normal, &normal);
    normals[corner[0]] += normal;
    normals[corner[1]] += normal;
    normals[corner[2]] += normal;
  }
  for (unsigned v = 0; v < vertexCount; ++v) D3DXVec3Normalize(&normals[v], &normals[v]);
}
