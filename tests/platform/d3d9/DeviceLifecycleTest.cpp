// The device's rules without pixels: reference counts, the lost/reset state
// machine, fault injection, argument checks, buffer locks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "DeviceFixture.h"

using namespace d3d9test;

namespace {

// Uses DeviceFixture directly, so these tests run once, on the device the base SetUp makes.
class DeviceLifecycleTest : public DeviceFixture {
 protected:
  // The 64 bytes are four vertices at the stride of 16 used below. The caller owns the reference.
  // On failure the test is marked failed and null comes back.
  IDirect3DVertexBuffer9* NewBuffer(D3DPOOL pool, DWORD usage = D3DUSAGE_WRITEONLY) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(64, usage, 0, pool, &buffer, nullptr), D3D_OK);
    return buffer;
  }
};

// The device's count is its own reference plus one for each live resource: 1 + 3 = 4 once the
// buffer, index buffer and texture exist.
TEST_F(DeviceLifecycleTest, EveryResourceHoldsADeviceReference) {
  EXPECT_EQ(GetRefCount(d3d), 2u);  // the device holds the Direct3D object
  EXPECT_EQ(GetRefCount(device), 1u);
  IDirect3DVertexBuffer9* vb = NewBuffer(D3DPOOL_MANAGED);
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr), D3D_OK);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
  EXPECT_EQ(GetRefCount(device), 4u);
  EXPECT_EQ(vb->AddRef(), 2u);
  EXPECT_EQ(vb->Release(), 1u);
  EXPECT_EQ(device->AddRef(), 5u);
  EXPECT_EQ(device->Release(), 4u);
  // Bindings are internal: they neither count nor keep a released resource's device reference.
  ASSERT_EQ(device->SetStreamSource(0, vb, 0, 16), D3D_OK);
  ASSERT_EQ(device->SetIndices(ib), D3D_OK);
  ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
  EXPECT_EQ(GetRefCount(vb), 1u);
  // Each release must return 0 although the resource is still bound, which shows that the binding
  // took no public reference.
  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(ib->Release(), 0u);
  EXPECT_EQ(texture->Release(), 0u);
  // Back to 1 with the three bindings still in place, so the resources gave up their device
  // references on their last Release and not on unbinding.
  EXPECT_EQ(GetRefCount(device), 1u);
  EXPECT_EQ(GetLiveResourceCount(device), 0u);
  // A released resource can no longer be bound.
  EXPECT_EQ(device->SetStreamSource(1, vb, 0, 16), D3DERR_INVALIDCALL);
}

// Follows the chain of ownership from buffer to device to Direct3D object. Releasing the device
// first does not destroy it, because the buffer's reference remains.
TEST_F(DeviceLifecycleTest, ReleasingTheLastReferencesDestroysDeviceThenDirect3D) {
  IDirect3DVertexBuffer9* vb = NewBuffer(D3DPOOL_DEFAULT);
  ASSERT_EQ(device->SetStreamSource(0, vb, 0, 16), D3D_OK);
  EXPECT_EQ(device->Release(), 1u);  // the buffer still holds it
  EXPECT_EQ(GetLiveDeviceCount(), 1u);
  EXPECT_EQ(vb->Release(), 0u);  // last reference: the device goes with it
  // The device is already gone, so TearDown must not release it again.
  device = nullptr;
  EXPECT_EQ(GetLiveDeviceCount(), 0u);
  // Down from 2 to 1: the destroyed device gave back its reference, and the fixture's is left.
  EXPECT_EQ(GetRefCount(d3d), 1u);
  EXPECT_EQ(d3d->Release(), 0u);
  // Cleared for TearDown as well, which would otherwise release a destroyed object.
  d3d = nullptr;
  EXPECT_EQ(GetLiveDirect3DCount(), 0u);
}

// Losing the device with a count of 2 makes TestCooperativeLevel answer DEVICELOST twice, then
// DEVICENOTRESET on the third call. Present and Reset in between do not use up that count. Reset
// is refused until the not-reset state is reached.
TEST_F(DeviceLifecycleTest, LostDeviceWalksThroughLostAndNotReset) {
  LoseDevice(device, 2);
  IDirect3DVertexBuffer9* vb = NewBuffer(D3DPOOL_MANAGED);  // creation still works while lost
  ASSERT_NE(vb, nullptr);
  D3DPRESENT_PARAMETERS parameters = SmallPresentParameters(true);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Reset(&parameters), D3DERR_DEVICELOST);
  // Drawing and clearing are silent no-ops.
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  // Black and not the red asked for, so the Clear reported success without touching the back
  // buffer.
  EXPECT_EQ(ReadPixel(device, 0, 0), 0xFF000000u);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Present keeps answering DEVICELOST in the not-reset state; TestCooperativeLevel is what tells
  // the two states apart.
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(GetDeviceState(device), DeviceState::NotReset);
  // A managed buffer does not stand in the way of a reset.
  EXPECT_EQ(device->Reset(&parameters), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  vb->Release();
}

// A refused Reset itself puts a working device into the not-reset state, without any LoseDevice.
// From there creation, BeginScene and SetRenderState fail with INVALIDCALL, until the default-pool
// buffer is released and Reset succeeds.
TEST_F(DeviceLifecycleTest, ResetRefusesWhileADefaultPoolResourceLives) {
  IDirect3DVertexBuffer9* vb = NewBuffer(D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
  D3DPRESENT_PARAMETERS parameters = SmallPresentParameters(true);
  EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
  // Only another Reset can bring the device back now.
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  IDirect3DVertexBuffer9* refused = nullptr;
  // Even a managed buffer is refused here, unlike in the lost state, where creation still works.
  EXPECT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &refused, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // This release removes what blocked the Reset, so the same parameters are accepted on the next
  // line.
  vb->Release();
  EXPECT_EQ(device->Reset(&parameters), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3D_OK);
}

// Gives each kind of state a value other than its default, resets to a smaller back buffer without
// depth, then reads the defaults back. Both resources are managed, so they may stay alive across
// the reset while their bindings are dropped.
TEST_F(DeviceLifecycleTest, ResetRestoresEveryDefaultAndResizes) {
  IDirect3DVertexBuffer9* vb = NewBuffer(D3DPOOL_MANAGED);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  D3DMATRIX matrix;
  std::memset(&matrix, 0, sizeof(matrix));
  // The identity has 1 here, so reading 3 after the reset would mean that the old view matrix
  // survived.
  matrix._11 = 3.0f;
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetTransform(D3DTS_VIEW, &matrix);
  device->LightEnable(2, TRUE);
  device->SetStreamSource(0, vb, 0, 16);
  device->SetTexture(0, texture);
  device->SetFVF(D3DFVF_XYZ);

  // Without a depth buffer the default of ZENABLE becomes FALSE, and reading or clearing depth
  // must fail, as checked further down.
  D3DPRESENT_PARAMETERS parameters = SmallPresentParameters(false);
  parameters.BackBufferWidth = 32;
  parameters.BackBufferHeight = 16;
  ASSERT_EQ(device->Reset(&parameters), D3D_OK);
  EXPECT_EQ(GetRenderState(device, D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
  EXPECT_EQ(GetRenderState(device, D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
  EXPECT_EQ(GetRenderState(device, D3DRS_STENCILPASS), static_cast<DWORD>(D3DSTENCILOP_KEEP));
  EXPECT_EQ(GetRenderState(device, D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_FALSE));  // no depth buffer now
  EXPECT_EQ(GetTextureStageState(device, 0, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_SELECTARG1));
  EXPECT_EQ(GetSamplerState(device, 0, D3DSAMP_MINFILTER), static_cast<DWORD>(D3DTEXF_POINT));
  EXPECT_EQ(GetTransform(device, D3DTS_VIEW)._11, 1.0f);
  EXPECT_FALSE(IsLightEnabled(device, 2));
  EXPECT_EQ(GetStreamSource(device, 0, nullptr), nullptr);
  EXPECT_EQ(GetTexture(device, 0), nullptr);
  EXPECT_EQ(GetFVF(device), 0u);
  EXPECT_EQ(ReadColor(device, 0, 0, 32, 16).size(), 32u * 16u);
  // One column more than the new width of 32, so the read is refused and gives nothing. Together
  // with the line before, this pins down the new width.
  EXPECT_TRUE(ReadColor(device, 0, 0, 33, 16).empty());
  EXPECT_TRUE(ReadDepth(device, 0, 0, 1, 1).empty());
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  // The reset removed the bindings but not the objects, so the test's own references still have to
  // be released.
  texture->Release();
  vb->Release();
}

// One resource of each kind, made, bound to the device and unbound again.
struct ResourceKind {
  const char* name;
  std::function<void*(IDirect3DDevice9*)> make;
  std::function<HRESULT(IDirect3DDevice9*, void*)> bind;  // NULL unbinds
  std::function<ULONG(void*)> release;
};

// All three are made in the default pool, so one that was not released would also block a Reset.
std::vector<ResourceKind> ResourceKinds() {
  return {
      {"vertex buffer",
       [](IDirect3DDevice9* device) -> void* {
         IDirect3DVertexBuffer9* buffer = nullptr;
         EXPECT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &buffer, nullptr), D3D_OK);
         return buffer;
       },
       [](IDirect3DDevice9* device, void* resource) {
         return device->SetStreamSource(0, static_cast<IDirect3DVertexBuffer9*>(resource), 0, 16);
       },
       [](void* resource) { return static_cast<IDirect3DVertexBuffer9*>(resource)->Release(); }},
      {"index buffer",
       [](IDirect3DDevice9* device) -> void* {
         IDirect3DIndexBuffer9* buffer = nullptr;
         EXPECT_EQ(device->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &buffer, nullptr),
                   D3D_OK);
         return buffer;
       },
       [](IDirect3DDevice9* device, void* resource) {
         return device->SetIndices(static_cast<IDirect3DIndexBuffer9*>(resource));
       },
       [](void* resource) { return static_cast<IDirect3DIndexBuffer9*>(resource)->Release(); }},
      {"texture",
       [](IDirect3DDevice9* device) -> void* {
         IDirect3DTexture9* texture = nullptr;
         EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
         // Converted to the base type before it becomes a void pointer, because bind and release
         // cast it back to IDirect3DBaseTexture9. A cast through void does not adjust the address,
         // so both sides must name the same type.
         return static_cast<IDirect3DBaseTexture9*>(texture);
       },
       [](IDirect3DDevice9* device, void* resource) {
         return device->SetTexture(0, static_cast<IDirect3DBaseTexture9*>(resource));
       },
       [](void* resource) { return static_cast<IDirect3DBaseTexture9*>(resource)->Release(); }},
  };
}

// A released resource's record goes once nothing binds it, so creating and
// releasing (every reset and shadow toggle does) keeps the device's memory flat.
TEST_F(DeviceLifecycleTest, ReleasedResourcesLeaveNoRecordOnceUnbound) {
  constexpr int kPairs = 1000;
  for (const ResourceKind& kind : ResourceKinds()) {
    for (bool bound : {false, true}) {
      SCOPED_TRACE(std::string(kind.name) + (bound ? ", released while bound" : ""));
      for (int pair = 0; pair < kPairs; ++pair) {
        void* resource = kind.make(device);
        ASSERT_NE(resource, nullptr);
        if (bound) {
          ASSERT_EQ(kind.bind(device, resource), D3D_OK);
        }
        // The public count reaches 0 even while the resource is bound, since the binding does not
        // count.
        ASSERT_EQ(kind.release(resource), 0u);
        // A bound resource lives on for its binding, and goes with it.
        ASSERT_EQ(GetResourceRecordCount(device), bound ? 1u : 0u);
        if (bound) {
          // Binding null takes away the last thing that held the record, so the count checked next
          // must be 0.
          ASSERT_EQ(kind.bind(device, nullptr), D3D_OK);
        }
        ASSERT_EQ(GetResourceRecordCount(device), 0u);
      }
      // After a thousand pairs only the fixture's own reference may be left.
      EXPECT_EQ(GetRefCount(device), 1u);
    }
  }
}

// The device knows its objects by address: once a record is gone, a stale
// pointer to its object is refused rather than followed, and a new object
// that the allocator puts at the same address starts afresh.
TEST_F(DeviceLifecycleTest, AStalePointerIsRefusedAndAReusedAddressIsANewObject) {
  for (const ResourceKind& kind : ResourceKinds()) {
    SCOPED_TRACE(kind.name);
    void* stale = kind.make(device);
    ASSERT_EQ(kind.release(stale), 0u);
    // The object has been freed, so the device can go only by the pointer's value and must not
    // read through it.
    EXPECT_EQ(kind.bind(device, stale), D3DERR_INVALIDCALL);
    // glibc hands the freed address back at once; the sanitizer build's quarantine does not.
    for (int round = 0; round < 20; ++round) {
      void* resource = kind.make(device);
      // Exactly one record, whether the allocator reused the address or not. A record left over
      // from an earlier round would either raise this count or make the bind below fail.
      EXPECT_EQ(GetResourceRecordCount(device), 1u);
      EXPECT_EQ(kind.bind(device, resource), D3D_OK);
      // Unbound before the release, so the record goes with the release and the next round starts
      // from none.
      EXPECT_EQ(kind.bind(device, nullptr), D3D_OK);
      EXPECT_EQ(kind.release(resource), 0u);
    }
    EXPECT_EQ(GetResourceRecordCount(device), 0u);
  }
}

// A fault names a call, the error to return, and here how many calls to let through first and how
// many to fail. With 1, 1 the three results are success, failure, success.
TEST_F(DeviceLifecycleTest, InjectedFaultsCountDown) {
  FailCall(Call::CreateVertexBuffer, D3DERR_OUTOFVIDEOMEMORY, 1, 1);  // the second call fails
  IDirect3DVertexBuffer9* buffers[3] = {};
  HRESULT results[3];
  // The results are collected first and checked afterwards, so the three calls are made in a row
  // with nothing between them.
  for (int i = 0; i < 3; ++i) results[i] = device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffers[i], nullptr);
  EXPECT_EQ(results[0], D3D_OK);
  EXPECT_EQ(results[1], D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(buffers[1], nullptr);
  EXPECT_EQ(results[2], D3D_OK);
  // The second entry is null because its creation was made to fail.
  for (IDirect3DVertexBuffer9* buffer : buffers) {
    if (buffer != nullptr) buffer->Release();
  }

  FailRenderState(D3DRS_STENCILENABLE, E_FAIL, 0, 0);
  // An injected failure must leave the state unchanged, which the read below confirms with FALSE.
  // The fault applies to this one state, so setting ZENABLE still works.
  EXPECT_EQ(device->SetRenderState(D3DRS_STENCILENABLE, TRUE), E_FAIL);
  EXPECT_EQ(GetRenderState(device, D3DRS_STENCILENABLE), static_cast<DWORD>(FALSE));
  EXPECT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);

  DWORD passes = 0;
  EXPECT_EQ(device->ValidateDevice(&passes), D3D_OK);
  EXPECT_EQ(passes, 1u);
  // Changes the number of passes that a successful ValidateDevice reports from 1 to 2.
  SetValidatePasses(2);
  EXPECT_EQ(device->ValidateDevice(&passes), D3D_OK);
  EXPECT_EQ(passes, 2u);
  // Without the two counts a fault hits the next call and is then used up.
  FailCall(Call::ValidateDevice, D3DERR_CONFLICTINGRENDERSTATE);
  EXPECT_EQ(device->ValidateDevice(&passes), D3DERR_CONFLICTINGRENDERSTATE);
  EXPECT_EQ(device->ValidateDevice(&passes), D3D_OK);  // one failure only

  // The injected error does not move the device into another state: the following call finds it
  // working.
  FailCall(Call::TestCooperativeLevel, D3DERR_DRIVERINTERNALERROR);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DRIVERINTERNALERROR);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

// Device creation faults are matched by device type and behaviour flags. The hardware and pure
// combination fails, while software vertex processing with the same parameters succeeds.
TEST_F(DeviceLifecycleTest, CreationFaults) {
  FailCreateDevice(D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, D3DERR_NOTAVAILABLE);
  D3DPRESENT_PARAMETERS parameters = SmallPresentParameters(true);
  // Starts as some non-null address that is not used as a device, so the null check below shows
  // that a failed CreateDevice writes to its output.
  IDirect3DDevice9* other = reinterpret_cast<IDirect3DDevice9*>(&parameters);
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE,
                              &parameters, &other),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(other, nullptr);
  // A second device beside the fixture's, made from the same Direct3D object.
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &other),
            D3D_OK);
  D3DCAPS9 caps;
  ASSERT_EQ(other->GetDeviceCaps(&caps), D3D_OK);
  // Fixed values, the same on every machine.
  EXPECT_EQ(caps.MaxStreams, 16u);
  EXPECT_EQ(caps.MaxPrimitiveCount, 0xFFFFFu);
  EXPECT_EQ(caps.MaxSimultaneousTextures, 8u);
  EXPECT_EQ(caps.MaxTextureBlendStages, 8u);
  EXPECT_EQ(caps.MaxActiveLights, 8u);
  // Zero shows that nothing else holds this device. It must go before TearDown, which expects the
  // Direct3D object's count to reach zero.
  EXPECT_EQ(other->Release(), 0u);

  FailCall(Call::GetAdapterDisplayMode, D3DERR_NOTAVAILABLE);
  D3DDISPLAYMODE mode;
  EXPECT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3DERR_NOTAVAILABLE);
  ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  EXPECT_GT(mode.Width, 0u);

  // Direct3DCreate9 returns a pointer and no HRESULT, so the injected error can show only as null.
  FailCall(Call::Direct3DCreate9, E_FAIL);
  EXPECT_EQ(Direct3DCreate9(31), nullptr);
  IDirect3D9* again = Direct3DCreate9(31);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Release(), 0u);
}

// Runs a table of calls that are wrong by themselves, outside any scene, then checks the rules
// that need an open scene and bound buffers.
TEST_F(DeviceLifecycleTest, InvalidCallsAreRefused) {
  IDirect3DVertexBuffer9* staticVb = NewBuffer(D3DPOOL_MANAGED);
  std::vector<ScreenVertex> quad = ScreenQuad(0, 0, 8, 8, 0xFFFFFFFF);
  struct Refusal {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT expected;
  };
  void* memory = nullptr;
  IDirect3DVertexBuffer9* vbOut = nullptr;
  IDirect3DIndexBuffer9* ibOut = nullptr;
  // The lambdas capture by reference and run in table order in the loop below. That order matters
  // for the static buffer: the two refused locks must leave it unlocked, or the unlock after them
  // would succeed. The lock past the end asks for 32 + 64 = 96 bytes of 64.
  const Refusal refusals[] = {
      {"empty vertex buffer", [&] { return device->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &vbOut, nullptr); },
       D3DERR_INVALIDCALL},
      {"dynamic managed buffer",
       [&] { return device->CreateVertexBuffer(16, D3DUSAGE_DYNAMIC, 0, D3DPOOL_MANAGED, &vbOut, nullptr); },
       D3DERR_INVALIDCALL},
      {"32-bit-less index format",
       [&] { return device->CreateIndexBuffer(16, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ibOut, nullptr); },
       D3DERR_INVALIDCALL},
      {"discard on a static buffer", [&] { return staticVb->Lock(0, 0, &memory, D3DLOCK_DISCARD); },
       D3DERR_INVALIDCALL},
      {"lock past the end", [&] { return staticVb->Lock(32, 64, &memory, 0); }, D3DERR_INVALIDCALL},
      {"unlock without lock", [&] { return staticVb->Unlock(); }, D3DERR_INVALIDCALL},
      {"end without begin", [&] { return device->EndScene(); }, D3DERR_INVALIDCALL},
      {"draw outside a scene", [&] { return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1); }, D3DERR_INVALIDCALL},
      {"clear rectangles", [&] { return device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0); }, D3DERR_INVALIDCALL},
      {"unknown transform", [&] { return device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(17), nullptr); },
       D3DERR_INVALIDCALL},
      {"stage out of range", [&] { return device->SetTexture(8, nullptr); }, D3DERR_INVALIDCALL},
      {"stream out of range", [&] { return device->SetStreamSource(16, nullptr, 0, 0); }, D3DERR_INVALIDCALL},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.call(), r.expected);
  }
  // The refused creations must have left both outputs null, so there is nothing to release.
  EXPECT_EQ(vbOut, nullptr);
  EXPECT_EQ(ibOut, nullptr);
  staticVb->Release();

  // In a scene: nested begins, presents, and draws that would read past the buffers.
  IDirect3DVertexBuffer9* vb = MakeVertexBuffer(quad.data(), static_cast<UINT>(quad.size() * sizeof(ScreenVertex)));
  device->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
  device->SetFVF(kScreenFvf);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0), D3D_OK);  // nothing to draw is fine
  // Two triangles use vertices 0 to 5, exactly what the buffer holds. Starting at vertex 1, as the
  // next draw does, would need vertex 6.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2), D3DERR_INVALIDCALL);
  // One more than the MaxPrimitiveCount of 0xFFFFF reported in the caps.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0x100000), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 1), D3DERR_INVALIDCALL);  // no indices
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
            D3D_OK);
  ASSERT_EQ(ib->Lock(0, 0, &memory, 0), D3D_OK);
  const uint16_t indices[6] = {0, 1, 2, 3, 4, 6};  // 6 is one past the last vertex
  std::memcpy(memory, indices, sizeof(indices));
  ASSERT_EQ(ib->Unlock(), D3D_OK);
  device->SetIndices(ib);
  // Reads indices 0, 1 and 2 only, so the bad last index is not reached. The next draw takes the
  // second triangle, 3, 4, 6, and is refused, although its vertex count of 6 claims a valid range.
  // The device therefore looks at the index values themselves.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 1), D3D_OK);
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 2), D3DERR_INVALIDCALL);
  // A base of -1 turns index 0 into vertex -1, before the start of the buffer.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 6, 0, 1), D3DERR_INVALIDCALL);
  // Two triangles from index 3 need indices 3 to 8, and the buffer holds six.
  EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 3, 2), D3DERR_INVALIDCALL);  // past the IB
  ASSERT_EQ(device->EndScene(), D3D_OK);
  // Both are still bound here, which does not disturb TearDown's check because bindings hold no
  // device reference.
  ib->Release();
  vb->Release();
}

// Checks that a lock gives access to the buffer's lasting contents and not to a fresh copy, first
// for an index buffer and then for a dynamic vertex buffer locked with DISCARD.
TEST_F(DeviceLifecycleTest, LockedMemoryStaysReadable) {
  // A write-only index buffer still gives back what was written, lock after lock.
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device->CreateIndexBuffer(8, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr), D3D_OK);
  void* first = nullptr;
  ASSERT_EQ(ib->Lock(0, 8, &first, 0), D3D_OK);
  const uint16_t values[4] = {3, 1, 4, 1};
  std::memcpy(first, values, sizeof(values));
  ASSERT_EQ(ib->Unlock(), D3D_OK);
  void* second = nullptr;
  // With size 0 the lock runs from offset 2 to the end. The pointer must be two bytes past the
  // first one, and the six bytes there are the values 1, 4, 1.
  ASSERT_EQ(ib->Lock(2, 0, &second, 0), D3D_OK);
  EXPECT_EQ(static_cast<BYTE*>(second), static_cast<BYTE*>(first) + 2);
  EXPECT_EQ(std::memcmp(second, values + 1, 6), 0);
  ASSERT_EQ(ib->Unlock(), D3D_OK);
  ib->Release();

  // DISCARD hands out the same memory with undefined contents: patterned when a test
  // asks, so that reads of stale data show, and left as they are otherwise.
  IDirect3DVertexBuffer9* vb = NewBuffer(D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
  void* memory = nullptr;
  ASSERT_EQ(vb->Lock(0, 0, &memory, 0), D3D_OK);
  // Zeroes all 64 bytes, so the last byte tells whether a later DISCARD left the contents alone.
  std::memset(memory, 0, 64);
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  ASSERT_EQ(vb->Lock(0, 0, &memory, D3DLOCK_DISCARD), D3D_OK);
  EXPECT_EQ(static_cast<BYTE*>(memory)[63], 0);
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  // From here a DISCARD lock fills the memory with 0xCD. The first and last bytes are checked to
  // see that the fill spans the buffer.
  FillDiscardedBuffers(true);
  ASSERT_EQ(vb->Lock(0, 0, &memory, D3DLOCK_DISCARD), D3D_OK);
  EXPECT_EQ(static_cast<BYTE*>(memory)[0], 0xCD);
  EXPECT_EQ(static_cast<BYTE*>(memory)[63], 0xCD);
  ASSERT_EQ(vb->Unlock(), D3D_OK);
  vb->Release();
}

// LightEnable creates a missing light even when asked to disable it. Light 5 becomes directional,
// pointing along +z, with white diffuse colour and alpha 0.
TEST_F(DeviceLifecycleTest, LightEnableOnANeverSetIndexMakesTheDefaultLight) {
  ASSERT_EQ(device->LightEnable(5, FALSE), D3D_OK);
  D3DLIGHT9 light;
  // A fatal check, because light would be uninitialised in the lines below if there were nothing
  // to read.
  ASSERT_TRUE(GetLight(device, 5, &light));
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(light.Diffuse.r, 1.0f);
  EXPECT_EQ(light.Diffuse.a, 0.0f);
  EXPECT_EQ(light.Direction.z, 1.0f);
  EXPECT_FALSE(IsLightEnabled(device, 5));
  // Index 6 was not touched, so creating light 5 must not have filled in its neighbour.
  EXPECT_FALSE(GetLight(device, 6, &light));
  // SetLight keeps the enable state.
  ASSERT_EQ(device->LightEnable(5, TRUE), D3D_OK);
  // Reuses the default light with another type, so SetLight has a real change to store while the
  // light stays enabled.
  light.Type = D3DLIGHT_POINT;
  ASSERT_EQ(device->SetLight(5, &light), D3D_OK);
  EXPECT_TRUE(IsLightEnabled(device, 5));
  // Outside the point, spot and directional types, so SetLight must refuse it.
  light.Type = static_cast<D3DLIGHTTYPE>(7);
  EXPECT_EQ(device->SetLight(5, &light), D3DERR_INVALIDCALL);
}

// A refused call is logged like a successful one, with its error as the result: EndScene has no
// scene to end here and still takes the second entry.
TEST_F(DeviceLifecycleTest, CallLogRecordsCallsWithTheirResults) {
  EnableCallLog(true);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->EndScene();
  const std::vector<CallRecord>& log = GetCallLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].call, Call::SetRenderState);
  // Arguments are stored in call order, widened to 64 bits: the state first, then its value.
  EXPECT_EQ(log[0].args, (std::vector<uint64_t>{D3DRS_CULLMODE, D3DCULL_CW}));
  EXPECT_EQ(log[0].result, D3D_OK);
  EXPECT_EQ(log[1].call, Call::EndScene);
  EXPECT_EQ(log[1].result, D3DERR_INVALIDCALL);
  ClearCallLog();
  EXPECT_TRUE(GetCallLog().empty());
}

// Compares the counter before and after each step. Setting states and transforms must not move it,
// while a clear and then a draw must.
TEST_F(DeviceLifecycleTest, GlCallCountGrowsWithDrawsAndClearsOnly) {
  const uint64_t start = GetGlCallCount(device);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  Unlit();
  EXPECT_EQ(GetGlCallCount(device), start);  // state is kept on the CPU until a draw needs it
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
  const uint64_t cleared = GetGlCallCount(device);
  // Only growth is checked, so the number of OpenGL calls behind a clear or a draw is free to
  // change.
  EXPECT_GT(cleared, start);
  ASSERT_EQ(Draw(FullQuad(0xFFFF0000, 0.5f), kColorFvf), D3D_OK);
  EXPECT_GT(GetGlCallCount(device), cleared);
}

}  // namespace
