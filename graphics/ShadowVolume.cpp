#include "graphics/ShadowVolume.h"

#include <vector>

namespace {

uint32_t EdgeKey(uint16_t a, uint16_t b) { return a < b ? (uint32_t(a) << 16) | b : (uint32_t(b) << 16) | a; }

// Every (triangle, edge) occurrence of each unordered index pair, chained in
// (triangle, edge) order, so the first occurrence outside a given triangle is
// found in constant time however many triangles share the edge.
class EdgeOccurrences {
 public:
  EdgeOccurrences(const uint16_t* indices, unsigned triangleCount) : next(triangleCount * 3, -1) {
    // Twice as many slots as edges, up to the 2^32 that the hash reaches;
    // there are never more distinct edges than that.
    size_t size = 16;
    shift = 28;
    while (size < size_t(triangleCount) * 6 && shift > 0) {
      size <<= 1;
      --shift;
    }
    slots.assign(size, Slot{0, -1, -1});
    for (unsigned edge = 0; edge < triangleCount * 3; ++edge) {
      Slot& slot = Find(KeyOf(indices, edge));
      if (slot.head < 0) {
        slot.head = static_cast<int32_t>(edge);
      } else {
        next[slot.tail] = static_cast<int32_t>(edge);
      }
      slot.tail = static_cast<int32_t>(edge);
    }
  }

  // The first occurrence of the pair of edge (t, k) in a triangle other
  // than t, as 3 * triangle + edge, or -1.
  int32_t FirstOutside(const uint16_t* indices, unsigned t, unsigned k) {
    for (int32_t edge = Find(KeyOf(indices, t * 3 + k)).head; edge >= 0; edge = next[edge]) {
      if (static_cast<unsigned>(edge) / 3 != t) return edge;
    }
    return -1;
  }

 private:
  struct Slot {
    uint32_t key;
    int32_t head;
    int32_t tail;
  };

  static uint32_t KeyOf(const uint16_t* indices, unsigned edge) {
    unsigned t = edge / 3, k = edge % 3;
    return EdgeKey(indices[t * 3 + k], indices[t * 3 + (k + 1) % 3]);
  }

  Slot& Find(uint32_t key) {
    // Fibonacci hashing: the high bits of the product are the well-mixed ones.
    size_t mask = slots.size() - 1;
    for (size_t i = uint32_t(key * 2654435761u) >> shift;; i = (i + 1) & mask) {
      if (slots[i].head < 0) {
        slots[i].key = key;
        return slots[i];
      }
      if (slots[i].key == key) return slots[i];
    }
  }

  std::vector<Slot> slots;
  std::vector<int32_t> next;
  unsigned shift;
};

D3DVECTOR Sub(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

D3DVECTOR Extrude(const D3DVECTOR& light, const D3DVECTOR& p) {
  return {light.x + (p.x - light.x) * kShadowExtrusion, light.y + (p.y - light.y) * kShadowExtrusion,
          light.z + (p.z - light.z) * kShadowExtrusion};
}

bool FacesLight(const D3DVECTOR& p0, const D3DVECTOR& p1, const D3DVECTOR& p2, const D3DVECTOR& light) {
  D3DVECTOR a = Sub(p2, p1), b = Sub(p1, p0);
  D3DVECTOR n = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  // Towards the light from the triangle itself: a point light seen from the
  // origin would give every distant triangle the facing of a directional one.
  D3DVECTOR toLight = Sub(light, p0);
  float dot = n.x * toLight.x + n.y * toLight.y + n.z * toLight.z;
  return dot >= 0.0f;  // false for NaN
}

}  // namespace

void FindTriangleNeighbours(const uint16_t* indices, unsigned indexCount, TriangleInfo* triangles) {
  unsigned triangleCount = indexCount / 3;
  for (unsigned t = 0; t < triangleCount; ++t) {
    for (TriangleEdge& edge : triangles[t].edges) edge.neighbourTriangle = -1;
  }
  if (triangleCount == 0) return;
  EdgeOccurrences occurrences(indices, triangleCount);
  for (unsigned t = 0; t < triangleCount; ++t) {
    for (unsigned k = 0; k < 3; ++k) {
      if (triangles[t].edges[k].neighbourTriangle != -1) continue;
      int32_t hit = occurrences.FirstOutside(indices, t, k);
      if (hit < 0) continue;
      unsigned j = static_cast<unsigned>(hit) / 3, m = static_cast<unsigned>(hit) % 3;
      triangles[j].edges[m].neighbourTriangle = static_cast<int32_t>(t);
      triangles[j].edges[m].neighbourEdge = static_cast<int32_t>(k);
      triangles[t].edges[k].neighbourTriangle = static_cast<int32_t>(j);
      triangles[t].edges[k].neighbourEdge = static_cast<int32_t>(m);
    }
  }
}

bool BuildShadowVolume(const D3DXVECTOR3* positions, unsigned vertexCount, const uint16_t* indices, unsigned indexCount,
                       TriangleInfo* triangles, const D3DVECTOR& light, D3DVECTOR* volume, unsigned capacity,
                       ShadowVolumeBuild* result) {
  *result = ShadowVolumeBuild();
  // A copy kept in registers: the byte-sized flag stores below could alias
  // the caller's light for all the compiler knows.
  const D3DVECTOR lightCopy = light;
  const unsigned triangleCount = indexCount / 3;
  for (unsigned t = 0; t < triangleCount; ++t) {
    const uint16_t* corner = indices + t * 3;
    if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount) return false;
    TriangleInfo& triangle = triangles[t];
    triangle.edges[0].edgeDone = 0;
    triangle.edges[1].edgeDone = 0;
    triangle.edges[2].edgeDone = 0;
    triangle.facesLight = FacesLight(positions[corner[0]], positions[corner[1]], positions[corner[2]], lightCopy);
  }

  unsigned n = 0;
  for (unsigned t = 0; t < triangleCount; ++t) {
    TriangleInfo& triangle = triangles[t];
    const uint8_t facing = triangle.facesLight;
    // An open edge always bounds the volume; a shared one where the facing
    // changes, once for both of its sides.
    auto isSilhouette = [&](const TriangleEdge& edge) {
      return edge.neighbourTriangle < 0 || (!edge.edgeDone && triangles[edge.neighbourTriangle].facesLight != facing);
    };
    // Most triangles have no silhouette edge: one test for all three. A
    // neighbour is never the triangle itself, so writing one edge's quad
    // changes no other edge of this triangle.
    if (!isSilhouette(triangle.edges[0]) && !isSilhouette(triangle.edges[1]) && !isSilhouette(triangle.edges[2])) {
      continue;
    }
    for (unsigned k = 0; k < 3; ++k) {
      TriangleEdge& edge = triangle.edges[k];
      if (!isSilhouette(edge)) continue;
      if (n + 6 > capacity) {
        result->truncated = true;
        result->vertexCount = n;
        return true;
      }
      edge.edgeDone = 1;
      if (edge.neighbourTriangle >= 0) triangles[edge.neighbourTriangle].edges[edge.neighbourEdge].edgeDone = 1;
      const D3DVECTOR& first = positions[indices[t * 3 + k]];
      const D3DVECTOR& second = positions[indices[t * 3 + (k + 1) % 3]];
      const D3DVECTOR& a = facing ? first : second;
      const D3DVECTOR& b = facing ? second : first;
      const D3DVECTOR farA = Extrude(lightCopy, a), farB = Extrude(lightCopy, b);
      D3DVECTOR* quad = volume + n;
      quad[0] = a;
      quad[1] = b;
      quad[2] = farA;
      quad[3] = b;
      quad[4] = farB;
      quad[5] = farA;
      n += 6;
    }
  }
  result->vertexCount = n;
  return true;
}
