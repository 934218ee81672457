/*
 * Supplies the stencil-shadow tests with solids, casters and probes of the drawn picture. The mesh
 * functions send every face through one builder, which settles its winding, and return plain
 * vertex and index arrays. A caster copies such arrays into buffers of the graphics manager once,
 * in its constructor; drawing and handing out buffers then work on those. To check a picture, a
 * world point is projected to a pixel first, and the colour or stencil is read there.
 */
#include "StencilShadowTestSupport.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Builds a convex solid; every face is turned to face away from the centre.
struct SolidBuilder {
  Mesh mesh;
  // Must be set before the first Triangle, which judges outward from this point.
  D3DXVECTOR3 centre;

  // Indices are 16 bits wide, so a solid can hold at most 65536 vertices; a slab reaches that
  // limit beyond 180 cells.
  uint16_t Add(D3DXVECTOR3 position, D3DXVECTOR3 normal) {
    mesh.vertices.push_back({position, normal});
    return uint16_t(mesh.vertices.size() - 1);
  }
  void Triangle(uint16_t a, uint16_t b, uint16_t c) {
    const D3DXVECTOR3 p0 = mesh.vertices[a].position, p1 = mesh.vertices[b].position, p2 = mesh.vertices[c].position;
    // The loaders' face normal, (P2 - P1) x (P1 - P0), must point outward.
    D3DXVECTOR3 normal;
    D3DXVECTOR3 e1 = p2 - p1, e2 = p1 - p0;
    D3DXVec3Cross(&normal, &e1, &e2);
    D3DXVECTOR3 outward = (p0 + p1 + p2) * (1.0f / 3.0f) - centre;
    // Swapping two corners reverses the normal. In a box from -1 to 1, corners 0, 1, 3 and 4, 5, 7
    // both give (0, 0, -4): right for the face at z = -1, but swapped at z = 1.
    if (D3DXVec3Dot(&normal, &outward) < 0) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
  }
  // The corners must run round the rim, since the quad is split along a-c; their direction is
  // free.
  void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
};

}  // namespace

Mesh BoxMesh(D3DXVECTOR3 minimum, D3DXVECTOR3 maximum) {
  SolidBuilder s;
  s.centre = (minimum + maximum) * 0.5f;
  // Each bit of i picks one axis: corner 5 is maximum x, minimum y, maximum z.
  for (int i = 0; i < 8; ++i) {
    D3DXVECTOR3 corner((i & 1) ? maximum.x : minimum.x, (i & 2) ? maximum.y : minimum.y,
                       (i & 4) ? maximum.z : minimum.z);
    D3DXVECTOR3 normal, away = corner - s.centre;
    D3DXVec3Normalize(&normal, &away);
    s.Add(corner, normal);
  }
  s.Quad(0, 1, 3, 2);
  s.Quad(4, 5, 7, 6);
  s.Quad(0, 2, 6, 4);
  s.Quad(1, 3, 7, 5);
  s.Quad(0, 1, 5, 4);
  s.Quad(2, 3, 7, 6);
  return s.mesh;
}

Mesh SlabMesh(float halfSize, float top, float depth, unsigned cells) {
  SolidBuilder s;
  s.centre = D3DXVECTOR3(0, top - depth / 2, 0);
  const unsigned side = cells + 1;
  for (int layer = 0; layer < 2; ++layer) {
    const float y = layer == 0 ? top : top - depth;
    for (unsigned k = 0; k < side; ++k) {
      for (unsigned i = 0; i < side; ++i) {
        // The products are floats, so nothing is cut off: half size 5 with 4 cells gives -5, -2.5,
        // 0, 2.5, 5. Zero cells would divide by zero.
        s.Add(D3DXVECTOR3(-halfSize + 2 * halfSize * i / cells, y, -halfSize + 2 * halfSize * k / cells),
              D3DXVECTOR3(0, layer == 0 ? 1.0f : -1.0f, 0));
      }
    }
  }
  // Must follow the order of the loops above, i fastest: with 2 cells, at(1, 2, 0) is 9 + 0 + 2 =
  // 11.
  auto at = [&](unsigned layer, unsigned i, unsigned k) { return uint16_t(layer * side * side + k * side + i); };
  for (unsigned layer = 0; layer < 2; ++layer) {
    for (unsigned k = 0; k < cells; ++k) {
      for (unsigned i = 0; i < cells; ++i) {
        s.Quad(at(layer, i, k), at(layer, i + 1, k), at(layer, i + 1, k + 1), at(layer, i, k + 1));
      }
    }
  }
  // The four walls join the top's rim to the bottom's.
  for (unsigned n = 0; n < cells; ++n) {
    // Walls reuse the rim vertices, which closes the mesh by index but leaves the walls with the
    // vertical normals.
    s.Quad(at(0, n, 0), at(0, n + 1, 0), at(1, n + 1, 0), at(1, n, 0));
    s.Quad(at(0, n, cells), at(0, n + 1, cells), at(1, n + 1, cells), at(1, n, cells));
    s.Quad(at(0, 0, n), at(0, 0, n + 1), at(1, 0, n + 1), at(1, 0, n));
    s.Quad(at(0, cells, n), at(0, cells, n + 1), at(1, cells, n + 1), at(1, cells, n));
  }
  return s.mesh;
}

MeshCaster::MeshCaster(TSGraphics* graphicsManager, const Mesh& mesh, D3DCOLORVALUE colour, bool dynamic)
    : graphics(graphicsManager) {
  D3DXMatrixIdentity(&world);
  material.Diffuse = material.Ambient = colour;
  // Never given back, not even in the destructor: scope ends this object, not its count.
  AddRef();
  vertexCount = unsigned(mesh.vertices.size());
  indexCount = unsigned(mesh.indices.size());
  if (FAILED(graphics->CreateVB(D3DFVF_XYZ | D3DFVF_NORMAL, vertexCount, dynamic, &vb))) return;
  void* data = nullptr;
  D3DXVECTOR3* positions = nullptr;
  if (SUCCEEDED(vb->Lock(&data, &positions))) {
    // Copied whole, so MeshVertex must keep the layout of the buffer's format: position, then
    // normal.
    std::memcpy(data, mesh.vertices.data(), mesh.vertices.size() * sizeof(MeshVertex));
    for (unsigned i = 0; i < vertexCount; ++i) positions[i] = mesh.vertices[i].position;
    vb->Unlock();
  }
  if (FAILED(graphics->CreateIB(indexCount, false, &ib))) return;
  unsigned short* copy = nullptr;
  // Both arrays need the indices before Unlock, after which the triangles' neighbour links can be
  // read.
  if (SUCCEEDED(ib->Lock(&data, &copy))) {
    std::memcpy(data, mesh.indices.data(), mesh.indices.size() * sizeof(uint16_t));
    std::memcpy(copy, mesh.indices.data(), mesh.indices.size() * sizeof(uint16_t));
    ib->Unlock();
  }
}

MeshCaster::~MeshCaster() {
  // Leaves the list while the buffers still exist, so the manager keeps no pointer to a dead
  // caster.
  if (registered) graphics->RemoveGeometry(this);
  if (ib) ib->Release();
  if (vb) vb->Release();
}

const String& MeshCaster::GetClassName() {
  static const String* name = nullptr;
  return PermanentClassName(name, "MeshCaster");
}

HRESULT MeshCaster::Render() {
  IDirect3DDevice9* device = graphics->GetDevice();
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetMaterial(&material);
  if (FAILED(vb->Active(0)) || FAILED(ib->Active())) return E_FAIL;
  graphics->DisableTexture(0);
  // Whole triangles only: seven indices draw two.
  return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertexCount, 0, indexCount / 3);
}

HRESULT MeshCaster::GetCreationParams(String* type, String* command) {
  *type = "mesh";
  *command = "";
  return S_OK;
}

// An empty box at the origin, whatever the mesh or matrix.
HRESULT MeshCaster::GetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) {
  *minimum = *maximum = D3DXVECTOR3(0, 0, 0);
  return S_OK;
}

HRESULT MeshCaster::SetMatrix(D3DXMATRIX matrix) {
  world = matrix;
  return S_OK;
}

HRESULT MeshCaster::GetMatrix(D3DXMATRIX* out) {
  *out = world;
  return S_OK;
}

// A withheld buffer is reported as null with S_OK; the caster itself still owns it and can draw.
HRESULT MeshCaster::GetBuffers(GeometryBuffers* out) {
  out->vertexBuffer = handsOutVB ? vb : nullptr;
  out->indexBuffer = handsOutIB ? ib : nullptr;
  return S_OK;
}

HRESULT MeshCaster::Register() {
  HRESULT hr = graphics->AddGeometry(this);
  registered = SUCCEEDED(hr);
  return hr;
}

Pixel Project(IDirect3DDevice9* device, const D3DXVECTOR3& world) {
  D3DXMATRIX view(d3d9test::GetTransform(device, D3DTS_VIEW)),
      projection(d3d9test::GetTransform(device, D3DTS_PROJECTION));
  D3DXMATRIX both;
  D3DXMatrixMultiply(&both, &view, &projection);
  D3DXVECTOR3 clip;
  // Divides by w, so the result has meaning only for points in front of the camera.
  D3DXVec3TransformCoord(&clip, &world, &both);
  // Screen y runs downward, hence 1 - y: clip (0.5, 0.5) lands on pixel (480, 120).
  return Pixel{int(std::lround((clip.x + 1) * 0.5f * kWidth)), int(std::lround((1 - clip.y) * 0.5f * kHeight))};
}

D3DXVECTOR3 ShadowOnPlane(const D3DXVECTOR3& light, const D3DXVECTOR3& point, float height) {
  // A light at height 10 and a point at 5 give t = 2 for the ground: twice the way from light to
  // point. Equal heights would divide by zero.
  const float t = (light.y - height) / (light.y - point.y);
  return light + (point - light) * t;
}

float Brightness(IDirect3DDevice9* device, Pixel at) {
  const std::vector<D3DCOLOR> block = d3d9test::ReadColor(device, at.x - 1, at.y - 1, 3, 3);
  float sum = 0;
  for (D3DCOLOR c : block) sum += float((c >> 16) & 0xFF) + float((c >> 8) & 0xFF) + float(c & 0xFF);
  // No real mean is negative, so -1 marks an empty read.
  return block.empty() ? -1.0f : sum / (3.0f * block.size());
}

BYTE StencilAt(IDirect3DDevice9* device, Pixel at) {
  const std::vector<BYTE> one = d3d9test::ReadStencil(device, at.x, at.y, 1, 1);
  // An empty read gives 0xEE, not 0, which would look like a pixel no volume had counted.
  return one.empty() ? 0xEE : one[0];
}
