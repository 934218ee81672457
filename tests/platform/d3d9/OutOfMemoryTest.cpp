// Memory that runs out inside the device is a failed HRESULT, never a
// std::bad_alloc through the interface, and leaves nothing half made.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "DeviceFixture.h"
#include "support/AllocationProbe.h"

using namespace d3d9test;

namespace {

struct Step {
  const char* name;
  std::function<HRESULT()> call;
  std::function<void()> undo;  // gives back what a successful call made
};

// Fails each allocation of each step in turn: every step fails with an
// out-of-memory code or copes, and a failed one leaves no record and no
// device reference behind.
void FailEachAllocation(IDirect3DDevice9* device, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const unsigned records = GetResourceRecordCount(device);
    const ULONG references = GetRefCount(device);
    for (size_t failing = 0;; ++failing) {
      HRESULT hr = E_FAIL;
      size_t requests = 0;
      try {
        requests = AllocationsDuring(failing, [&] { hr = step.call(); });
      } catch (const std::bad_alloc&) {
        ADD_FAILURE() << "std::bad_alloc from allocation " << failing;
        continue;
      }
      if (failing >= requests) {
        EXPECT_EQ(hr, D3D_OK);  // nothing failed
        step.undo();
        break;
      }
      SCOPED_TRACE(failing);
      EXPECT_TRUE(hr == D3D_OK || hr == E_OUTOFMEMORY || hr == D3DERR_OUTOFVIDEOMEMORY) << std::hex << hr;
      if (SUCCEEDED(hr)) {
        step.undo();
      } else {
        EXPECT_EQ(GetResourceRecordCount(device), records);
        EXPECT_EQ(GetRefCount(device), references);
      }
    }
  }
}

class OutOfMemoryTest : public DeviceFixture {};

TEST_F(OutOfMemoryTest, ResourcesStatesAndLightsAnswerOutOfMemory) {
  IDirect3DVertexBuffer9* vertices = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  IDirect3DTexture9* texture = nullptr;
  DWORD nextLight = 0;
  D3DLIGHT9 light;
  std::memset(&light, 0, sizeof(light));
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {0.0f, 0.0f, 1.0f};
  const std::vector<Step> steps = {
      {"vertex buffer, default pool",
       [&] {
         return device->CreateVertexBuffer(4096, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vertices,
                                           nullptr);
       },
       [&] { vertices->Release(); }},
      {"vertex buffer, managed pool",
       [&] { return device->CreateVertexBuffer(4096, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vertices, nullptr); },
       [&] { vertices->Release(); }},
      {"index buffer",
       [&] {
         return device->CreateIndexBuffer(600, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices, nullptr);
       },
       [&] { indices->Release(); }},
      {"texture with its mip chain",
       [&] { return device->CreateTexture(32, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr); },
       [&] { texture->Release(); }},
      {"a light at a new index", [&] { return device->SetLight(nextLight++, &light); }, [] {}},
      {"enabling a light never set", [&] { return device->LightEnable(nextLight++, TRUE); }, [] {}},
      {"an ignored state, logged once",
       [&] { return device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(15), TRUE); }, [] {}},
  };
  FailEachAllocation(device, steps);
}

TEST_F(OutOfMemoryTest, DrawsAndResetAnswerOutOfMemory) {
  // Each draw runs once first with one triangle, so that the driver has compiled
  // what it needs and the step's two triangles have to grow the device's scratch.
  Unlit();
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  std::vector<ScreenVertex> quad = ScreenQuad(8, 8, 56, 56, 0xFFFF0000);
  IDirect3DVertexBuffer9* screen = MakeVertexBuffer(quad.data(), static_cast<UINT>(quad.size() * sizeof(ScreenVertex)));
  std::vector<ColorVertex> colored = FullQuad(0xFF00FF00, 0.5f);
  IDirect3DVertexBuffer9* vertices =
      MakeVertexBuffer(colored.data(), static_cast<UINT>(colored.size() * sizeof(ColorVertex)));
  // With base vertex -6 before the stream's start, the indices are rebased on the CPU.
  const uint16_t rebased[6] = {6, 7, 8, 9, 10, 11};
  IDirect3DIndexBuffer9* indices = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(sizeof(rebased), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices,
                                      nullptr),
            D3D_OK);
  void* memory = nullptr;
  ASSERT_EQ(indices->Lock(0, 0, &memory, 0), D3D_OK);
  std::memcpy(memory, rebased, sizeof(rebased));
  ASSERT_EQ(indices->Unlock(), D3D_OK);
  IDirect3DTexture9* warmUp = MakeTexture(2, 2, std::vector<D3DCOLOR>(4, 0xFFFFFFFF));
  IDirect3DTexture9* texture = MakeTexture(2, 2, std::vector<D3DCOLOR>(4, 0xFFFFFFFF));
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(vertices, nullptr);
  ASSERT_NE(warmUp, nullptr);
  ASSERT_NE(texture, nullptr);
  device->SetIndices(indices);
  auto drawScreen = [&](IDirect3DTexture9* stageTexture, UINT triangles) {
    device->SetFVF(kScreenFvf);
    device->SetStreamSource(0, screen, 0, sizeof(ScreenVertex));
    device->SetTexture(0, stageTexture);
    return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
  };
  auto drawRebased = [&](UINT triangles) {
    device->SetFVF(kColorFvf);
    device->SetStreamSource(0, vertices, 0, sizeof(ColorVertex));
    device->SetTexture(0, nullptr);
    return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -6, 0, 6, 0, triangles);
  };
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ASSERT_EQ(drawScreen(nullptr, 1), D3D_OK);
  ASSERT_EQ(drawScreen(warmUp, 1), D3D_OK);
  ASSERT_EQ(drawRebased(1), D3D_OK);
  const std::vector<Step> draws = {
      {"pre-transformed vertices", [&] { return drawScreen(nullptr, 2); }, [] {}},
      {"rebased indices", [&] { return drawRebased(2); }, [] {}},
      {"a texture new to the renderer", [&] { return drawScreen(texture, 2); }, [] {}},
  };
  FailEachAllocation(device, draws);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  device->SetTexture(0, nullptr);
  device->SetStreamSource(0, nullptr, 0, 0);
  device->SetIndices(nullptr);
  texture->Release();
  warmUp->Release();
  indices->Release();
  vertices->Release();
  screen->Release();

  // A Reset that cannot note the window's framebuffer as taken still makes a back buffer.
  D3DPRESENT_PARAMETERS parameters = SmallPresentParameters(true);
  const std::vector<Step> reset = {
      {"Reset", [&] { return device->Reset(&parameters); }, [] {}},
  };
  FailEachAllocation(device, reset);
  EXPECT_EQ(device->Reset(&parameters), D3D_OK);
  EXPECT_TRUE(RendersToWindow(device));
}

TEST_F(OutOfMemoryTest, ADxtLevelDecodedForTheDriverAnswersOutOfMemory) {
  HideGlExtension("GL_EXT_texture_compression_s3tc");
  Recreate(SmallPresentParameters(true));
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  D3DLOCKED_RECT locked;
  const std::vector<Step> steps = {
      {"UnlockRect",
       [&] {
         HRESULT hr = texture->UnlockRect(0);
         // A failed upload leaves the level unlocked too; lock it again for the next try.
         EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
         return hr;
       },
       [] {}},
  };
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  FailEachAllocation(device, steps);
  EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
  texture->Release();
}

}  // namespace
