// Shadow casters for the stencil-shadow tests: closed meshes over the
// manager's own vertex and index buffers, drawn in one colour, and the
// screen-space helpers that find where a world point lands in the picture.
#pragma once

#include <vector>

#include "GraphicsTestSupport.h"

struct MeshVertex {
  D3DXVECTOR3 position;
  D3DXVECTOR3 normal;
};

struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
};

// A closed box sharing its 8 corners between its faces, each corner's normal
// pointing away from the centre; outward faces counter-clockwise on screen.
Mesh BoxMesh(D3DXVECTOR3 minimum, D3DXVECTOR3 maximum);
// A closed slab whose top, at y = top, is a grid of cells x cells quads with
// normals +y, over a bottom of the given depth with normals -y.
Mesh SlabMesh(float halfSize, float top, float depth, unsigned cells);

// A model over a VB (position, normal) and a static IB made through the
// manager; a dynamic VB's positions go to the manager's shared scratch, as
// skinned models write theirs. Lives on the stack, and takes itself out of
// the geometry list when it goes.
class MeshCaster final : public ObjectImpl<MeshCaster, IModel> {
 public:
  MeshCaster(TSGraphics* graphics, const Mesh& mesh, D3DCOLORVALUE colour = {0.6f, 0.6f, 0.6f, 1.0f},
             bool dynamic = false);
  ~MeshCaster();

  const String& GetClassName() override;
  HRESULT Render() override;
  HRESULT GetCreationParams(String* type, String* command) override;
  HRESULT GetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) override;
  HRESULT AddAnimation(unsigned, float) override { return E_FAIL; }
  bool IsAnimationActive(unsigned) override { return false; }
  HRESULT SetMatrix(D3DXMATRIX matrix) override;
  HRESULT GetMatrix(D3DXMATRIX* out) override;
  HRESULT GetBuffers(GeometryBuffers* out) override;

  HRESULT Register();

  VB* vb = nullptr;
  IB* ib = nullptr;
  unsigned vertexCount = 0;
  unsigned indexCount = 0;
  // What GetBuffers hands out, for casters with missing buffers.
  bool handsOutVB = true;
  bool handsOutIB = true;

 private:
  friend class ObjectImpl<MeshCaster, IModel>;
  void Destroy() {}

  TSGraphics* graphics;
  D3DMATERIAL9 material{};
  D3DXMATRIX world;
  bool registered = false;
};

// A pixel of the 640 x 480 target.
struct Pixel {
  int x, y;
};
// Where a world point lands, through the device's view and projection.
Pixel Project(IDirect3DDevice9* device, const D3DXVECTOR3& world);
// Where the ray from the light through a point meets the plane y = height.
D3DXVECTOR3 ShadowOnPlane(const D3DXVECTOR3& light, const D3DXVECTOR3& point, float height = 0.0f);
// Mean of red, green and blue over the 3 x 3 pixels around a pixel.
float Brightness(IDirect3DDevice9* device, Pixel at);
BYTE StencilAt(IDirect3DDevice9* device, Pixel at);
