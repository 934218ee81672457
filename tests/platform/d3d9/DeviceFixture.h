// A Direct3D object and a small device on a hidden window, with helpers that
// draw a few vertices through a temporary vertex buffer.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/d3d9/D3D9TestControl.h"
#include "platform/d3d9/Direct3D9.h"

constexpr int kSize = 64;

struct ColorVertex {  // D3DFVF_XYZ | D3DFVF_DIFFUSE
  float x, y, z;
  D3DCOLOR color;
};
constexpr DWORD kColorFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct ScreenVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct LitVertex {  // D3DFVF_XYZ | D3DFVF_NORMAL
  float x, y, z, nx, ny, nz;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL;

D3DPRESENT_PARAMETERS SmallPresentParameters(bool depthStencil, D3DFORMAT format = D3DFMT_X8R8G8B8);

// Two triangles covering the pixel rectangle [left, right) x [top, bottom).
std::vector<ScreenVertex> ScreenQuad(float left, float top, float right, float bottom, D3DCOLOR color, float z = 0.5f);
// Two triangles over the whole target at depth z, in clip space with identity transforms.
std::vector<ColorVertex> FullQuad(D3DCOLOR color, float z);

// Channel differences at most `tolerance`.
::testing::AssertionResult ColorNear(D3DCOLOR expected, D3DCOLOR actual, int tolerance);

class DeviceFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Replaces the fixture's device by one made with these parameters.
  void Recreate(const D3DPRESENT_PARAMETERS& parameters);

  // Draws the vertices as a triangle list (or line list) inside a scene.
  template <class Vertex>
  HRESULT Draw(const std::vector<Vertex>& vertices, DWORD fvf, D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST) {
    return DrawBytes(vertices.data(), static_cast<UINT>(vertices.size()), sizeof(Vertex), fvf, type);
  }
  HRESULT DrawBytes(const void* vertices, UINT count, UINT stride, DWORD fvf, D3DPRIMITIVETYPE type);
  IDirect3DVertexBuffer9* MakeVertexBuffer(const void* vertices, UINT bytes, DWORD usage = D3DUSAGE_WRITEONLY,
                                           D3DPOOL pool = D3DPOOL_MANAGED);
  // A texture whose level 0 holds these texels, top row first.
  IDirect3DTexture9* MakeTexture(UINT width, UINT height, const std::vector<D3DCOLOR>& texels,
                                 D3DFORMAT format = D3DFMT_A8R8G8B8);
  // A texture whose level 0 is these bytes as Direct3D lays the format out (DXT blocks, say).
  IDirect3DTexture9* MakeTextureFromBytes(UINT width, UINT height, D3DFORMAT format, const std::vector<BYTE>& level0);
  // Sets identity world, view and projection and turns lighting off.
  void Unlit();

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

// The two back buffers a device draws into: the window's own framebuffer (the
// fixture's hidden window has what a 64 x 64 D24S8 back buffer needs) and a
// framebuffer object, which d3d9test::ForceOffscreenBackBuffer asks for.
enum class BackBuffer { Window, Offscreen };
std::string BackBufferName(const ::testing::TestParamInfo<BackBuffer>& info);
void PrintTo(BackBuffer backBuffer, std::ostream* out);

// A fixture whose tests run once on each back buffer.
class BothBackBuffers : public DeviceFixture, public ::testing::WithParamInterface<BackBuffer> {
 protected:
  void SetUp() override;
};
