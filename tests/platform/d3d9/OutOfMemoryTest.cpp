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
