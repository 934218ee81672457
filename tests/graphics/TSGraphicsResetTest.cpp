// Device loss and reset: the lost-device frames, window resizes, screen-mode
// changes, what comes back after a reset, and what a failed reset leaves.
#include <cstdio>
#include <cstring>

#include "GraphicsTestSupport.h"
#include "TestImages.h"
#include "graphics/ResourceCache.h"
#include "platform/window/Win32Window.h"

namespace {

using d3d9test::Call;

// Two triangles that share vertices 1 and 2, so indices 0 to 3 cover the four vertices of the
// fixture's buffers.
const uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};

// Adds to the base fixture what a reset has to deal with: a static and a dynamic vertex buffer, a
// filled index buffer and a texture loaded from a file.
class GraphicsResetTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    WriteTga("stone.tga", 2, 2, 0x808080);
    ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZ | D3DFVF_NORMAL, 4, false, &staticVB), S_OK);
    ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZ, 4, true, &dynamicVB), S_OK);
    ASSERT_EQ(graphics->CreateIB(6, false, &ib), S_OK);
    ASSERT_EQ(graphics->CreateTexture("stone.tga", &texture), S_OK);
    void* data = nullptr;
    unsigned short* copy = nullptr;
    // Lock() gives two destinations and both are filled. DeviceIndices() later reads the first
    // one, which after a reset belongs to a new Direct3D buffer, so its contents must have been
    // written again from values kept elsewhere.
    ASSERT_EQ(ib->Lock(&data, &copy), S_OK);
    std::memcpy(data, kIndices, sizeof kIndices);
    std::memcpy(copy, kIndices, sizeof kIndices);
    ASSERT_EQ(ib->Unlock(), S_OK);
    // Leaves the log empty, so that the counts in a test cover its own entries and not those of
    // the setup.
    log.Clear();
  }
  // The null checks serve a SetUp() that stopped at a failed ASSERT, and the test that clears the
  // pointers after releasing the manager.
  void TearDown() override {
    if (texture) texture->Release();
    if (ib) ib->Release();
    if (dynamicVB) dynamicVB->Release();
    if (staticVB) staticVB->Release();
    GraphicsTest::TearDown();
  }

  // The indices the Direct3D buffer holds now.
  std::vector<uint16_t> DeviceIndices() {
    void* data = nullptr;
    unsigned short* copy = nullptr;
    // An empty vector never equals the six expected indices, so a failed lock shows up as a failed
    // comparison instead of a read through null.
    if (FAILED(ib->Lock(&data, &copy))) return {};
    // The six values are copied out before Unlock(), because the locked pointer is good only until
    // then.
    std::vector<uint16_t> read(static_cast<uint16_t*>(data), static_cast<uint16_t*>(data) + 6);
    ib->Unlock();
    return read;
  }

  VB* staticVB = nullptr;
  VB* dynamicVB = nullptr;
  IB* ib = nullptr;
  Texture* texture = nullptr;
};

// Three frames find the device lost and return S_FALSE. The fourth finds it ready for a reset,
// resets it and still draws and presents within the same call.
TEST_F(GraphicsResetTest, ALostDeviceSkipsFramesUntilItCanBeReset) {
  const IDirect3DVertexBuffer9* keptStatic = staticVB->GetD3DBuffer();
  const unsigned defaultPool = d3d9test::GetLiveDefaultPoolCount(Device());
  // Everything is bound before the loss. If the manager went on believing these bindings after the
  // reset, the Active() calls at the end could skip the Direct3D calls that are counted there.
  ASSERT_EQ(staticVB->Active(0), S_OK);
  ASSERT_EQ(ib->Active(), S_OK);
  ASSERT_EQ(texture->Active(0), S_OK);
  d3d9test::LoseDevice(Device(), 3);
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(graphics->UpdateAndRender(0.01f), S_FALSE);
  EXPECT_EQ(log.Count("Warning : \"Device Lost\""), 3);
  EXPECT_EQ(log.Count("Device To Reset"), 0);
  // Read after the skipped frames, so the difference of one below belongs to the recovering frame
  // alone.
  const unsigned presented = d3d9test::GetPresentCount(Device());

  d3d9test::EnableCallLog(true);
  EXPECT_EQ(graphics->UpdateAndRender(0.01f), S_OK);
  EXPECT_EQ(log.Count("Warning : \"Device To Reset\""), 1);
  EXPECT_EQ(log.Count("Error"), 0);
  EXPECT_EQ(CallsOf(Call::Reset).size(), 1u);
  EXPECT_EQ(d3d9test::GetPresentCount(Device()), presented + 1);
  EXPECT_EQ(d3d9test::GetDeviceState(Device()), d3d9test::DeviceState::Operational);

  // The static buffer kept its object; the others were made again.
  EXPECT_EQ(staticVB->GetD3DBuffer(), keptStatic);
  EXPECT_NE(dynamicVB->GetD3DBuffer(), nullptr);
  EXPECT_NE(texture->GetD3DTexture(), nullptr);
  // A smaller count would mean that a default-pool object was not rebuilt, a larger one that an
  // old object was left behind.
  EXPECT_EQ(d3d9test::GetLiveDefaultPoolCount(Device()), defaultPool);
  EXPECT_EQ(DeviceIndices(), std::vector<uint16_t>(kIndices, kIndices + 6));
  // Nothing counts as bound after a reset.
  d3d9test::ClearCallLog();
  EXPECT_EQ(staticVB->Active(0), S_OK);
  EXPECT_EQ(ib->Active(), S_OK);
  EXPECT_EQ(texture->Active(0), S_OK);
  EXPECT_EQ(CallsOf(Call::SetStreamSource).size(), 1u);
  EXPECT_EQ(CallsOf(Call::SetIndices).size(), 1u);
  EXPECT_EQ(CallsOf(Call::SetTexture).size(), 1u);
}

// Outside a frame UpdateScreenMode() resets at once, so the reload can be tested without losing
// the device.
TEST_F(GraphicsResetTest, TexturesComeBackFromTheirFile) {
  // Switched on after SetUp() has loaded the texture, so the single CreateTexture call counted
  // below comes from the reset.
  d3d9test::EnableCallLog(true);
  ASSERT_EQ(graphics->UpdateScreenMode(), S_OK);
  // The texture was loaded again, into a new texture of the file's size.
  EXPECT_EQ(CallsOf(Call::CreateTexture).size(), 1u);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(texture->GetD3DTexture()->GetLevelDesc(0, &desc), S_OK);
  EXPECT_EQ(desc.Width, 2u);
  EXPECT_STREQ(texture->GetName().GetText(), "stone.tga");
}

TEST_F(GraphicsResetTest, AResetAskedForDuringAFrameWaitsForTheNextFrame) {
  FakeModel model(graphics, "window", &events, false);
  // Starts as a failure code, so a callback that never ran cannot pass for the expected S_FALSE.
  HRESULT during = E_FAIL;
  // Asked from inside the frame, as the window procedure may do.
  model.onUpdate = [&] { during = graphics->UpdateScreenMode(); };
  ASSERT_EQ(model.Register(), S_OK);
  d3d9test::EnableCallLog(true);
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  // S_FALSE means postponed: the request is remembered as pending, while the running frame makes
  // no Reset call.
  EXPECT_EQ(during, S_FALSE);
  EXPECT_TRUE(graphics->IsResetPending());
  EXPECT_EQ(CallsOf(Call::Reset).size(), 0u);
  EXPECT_EQ(core.restoreCalls, 0);

  // Without this the second frame would ask again and leave another reset pending.
  model.onUpdate = nullptr;
  d3d9test::ClearCallLog();
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  EXPECT_FALSE(graphics->IsResetPending());
  const auto& calls = d3d9test::GetCallLog();
  // Both positions start at calls.size(), which stands for not found, and the loop keeps the first
  // match of each. If no Reset was logged, reset stays at the end and the EXPECT_LT fails as well.
  size_t reset = calls.size(), clear = calls.size();
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].call == Call::Reset && reset == calls.size()) reset = i;
    if (calls[i].call == Call::Clear && clear == calls.size()) clear = i;
  }
  EXPECT_LT(reset, clear);
  // The core's restore call belongs to the reset, not to the request: the count was 0 after the
  // first frame and is 1 after the second.
  EXPECT_EQ(core.restoreCalls, 1);
}

TEST_F(GraphicsResetTest, AResizedWindowGivesItsClientSizeButNotItsShape) {
  ASSERT_TRUE(SetWindowPos(TestWindow(), nullptr, 0, 0, 800, 500, SWP_NOMOVE | SWP_NOZORDER));
  ASSERT_EQ(graphics->UpdateScreenMode(), S_OK);
  const D3DPRESENT_PARAMETERS params = d3d9test::GetPresentParameters(Device());
  EXPECT_EQ(params.BackBufferWidth, 800u);
  EXPECT_EQ(params.BackBufferHeight, 500u);
  const D3DMATRIX projection = d3d9test::GetTransform(Device(), D3DTS_PROJECTION);
  // The horizontal scale is the vertical one divided by 4/3: 2.4142135 / 1.3333333 = 1.8106601.
  // Following the new 800 by 500 shape would divide by 1.6 and give about 1.509.
  EXPECT_FLOAT_EQ(projection._11, 1.8106601f);
  EXPECT_FLOAT_EQ(projection._22, 2.4142135f);
  EXPECT_FLOAT_EQ(projection._43, -5.0025013f);
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  // The last pixel of the 800 by 500 buffer lies outside the old 640 by 480 area, so reading the
  // background there shows that the whole new size is drawn.
  EXPECT_EQ(d3d9test::ReadPixel(Device(), 799, 499), 0xFF000050u);
  // Puts the size back, so that the change does not reach beyond this test.
  SetWindowPos(TestWindow(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
}

// A Direct3D 9 reset returns render states, sampler states, lights and transforms to their
// defaults. Values found on the device afterwards must therefore have been applied again from what
// the manager remembers.
TEST_F(GraphicsResetTest, ResetRestoresStatesLightsCameraAndSamplers) {
  ASSERT_EQ(graphics->SetLightning(true, 0xFF202020), S_OK);
  const D3DLIGHT9 light = PointLight(1, 2, 3);
  ASSERT_EQ(graphics->SetLight(2, true, &light), S_OK);
  const D3DXVECTOR3 eye(0, 5, -20), at(0, 0, 0), up(0, 1, 0);
  ASSERT_EQ(graphics->SetCamera(&eye, &at, &up), S_OK);
  // Taken from the device before the reset and compared byte by byte afterwards, so even a
  // rounding difference in the restored view would fail.
  const D3DMATRIX view = d3d9test::GetTransform(Device(), D3DTS_VIEW);
  ASSERT_EQ(graphics->UpdateScreenMode(), S_OK);
  EXPECT_TRUE(d3d9test::IsLightEnabled(Device(), 2));
  D3DLIGHT9 applied{};
  ASSERT_TRUE(d3d9test::GetLight(Device(), 2, &applied));
  // The light was made at (1, 2, 3), hence 2 for y.
  EXPECT_EQ(applied.Position.y, 2.0f);
  EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_AMBIENT), 0xFF202020u);
  EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_CULLMODE), D3DCULL_NONE);
  EXPECT_EQ(d3d9test::GetRenderState(Device(), D3DRS_ZENABLE), D3DZB_TRUE);
  // The Direct3D default for both filters is point sampling, so linear can only come from setting
  // them again.
  EXPECT_EQ(d3d9test::GetSamplerState(Device(), 0, D3DSAMP_MAGFILTER), D3DTEXF_LINEAR);
  EXPECT_EQ(d3d9test::GetSamplerState(Device(), 0, D3DSAMP_MINFILTER), D3DTEXF_LINEAR);
  const D3DMATRIX restored = d3d9test::GetTransform(Device(), D3DTS_VIEW);
  EXPECT_EQ(std::memcmp(&view, &restored, sizeof view), 0);
  EXPECT_FLOAT_EQ(d3d9test::GetTransform(Device(), D3DTS_PROJECTION)._11, 1.8106601f);
}

TEST_F(GraphicsResetTest, WithLightingOffTheSlotsWaitAndTheTransformsAreSet) {
  ASSERT_EQ(graphics->SetLightning(true, 0), S_OK);
  const D3DLIGHT9 light = PointLight(1, 2, 3);
  ASSERT_EQ(graphics->SetLight(2, true, &light), S_OK);
  const D3DXVECTOR3 eye(0, 5, -20), at(0, 0, 0), up(0, 1, 0);
  ASSERT_EQ(graphics->SetCamera(&eye, &at, &up), S_OK);
  // Lighting goes off while light 2 still occupies a slot, so the reset meets a used slot that it
  // must keep but need not apply.
  ASSERT_EQ(graphics->SetLightning(false, 0), S_OK);
  ASSERT_EQ(graphics->UpdateScreenMode(), S_OK);
  EXPECT_EQ(log.Count("Error"), 0);
  EXPECT_TRUE(graphics->GetLightSlot(0).enabled);
  // Slots are numbered apart from Direct3D lights: the first slot, 0, holds light index 2.
  EXPECT_EQ(graphics->GetLightSlot(0).index, 2);
  EXPECT_FLOAT_EQ(d3d9test::GetTransform(Device(), D3DTS_VIEW)._42, 0.0f);
  EXPECT_NE(d3d9test::GetTransform(Device(), D3DTS_VIEW)._43, 1.0f);
  EXPECT_FLOAT_EQ(d3d9test::GetTransform(Device(), D3DTS_PROJECTION)._11, 1.8106601f);
  EXPECT_EQ(d3d9test::GetSamplerState(Device(), 0, D3DSAMP_MINFILTER), D3DTEXF_LINEAR);
  // The light comes back with lighting.
  ASSERT_EQ(graphics->SetLightning(true, 0), S_OK);
  // The device is checked after a frame, by which time the waiting slot must have reached it.
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  EXPECT_TRUE(d3d9test::IsLightEnabled(Device(), 2));
}

TEST_F(GraphicsResetTest, BeforeTheDeviceOnlyTheWindowSizeIsTaken) {
  ReleaseManager();
  // The fixture's resources went with their manager.
  texture = nullptr;
  ib = nullptr;
  dynamicVB = staticVB = nullptr;
  // The new manager takes over this reference and gives it back when it is destroyed.
  core.AddRef();
  ASSERT_EQ(MakeManager(), S_OK);
  ASSERT_TRUE(SetWindowPos(TestWindow(), nullptr, 0, 0, 700, 400, SWP_NOMOVE | SWP_NOZORDER));
  // With no device there is nothing to reset, hence S_FALSE. The 700 by 400 window size is still
  // stored for the device made later, and the core's restore call is still made.
  EXPECT_EQ(graphics->UpdateScreenMode(), S_FALSE);
  EXPECT_EQ(core.restoreCalls, 1);
  ScreenMode mode{};
  graphics->GetScreenMode(&mode);
  EXPECT_EQ(mode.width, 700u);
  EXPECT_EQ(mode.height, 400u);
  SetWindowPos(TestWindow(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
}

// One rebuilding step that is made to fail: the Direct3D call, the message its log entry must
// carry, and the name used for the test.
struct RecreationFault {
  const char* name;
  Call call;
  const char* message;
};
// GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
// structure.
void PrintTo(const RecreationFault& c, std::ostream* os) { *os << c.name; }

class RecreationFaultTest : public GraphicsResetTest, public testing::WithParamInterface<RecreationFault> {};

// A reset that went through but could not rebuild everything must be tried
// again, and must not leave resources that call through missing objects.
TEST_P(RecreationFaultTest, IsRetriedByTheNextFrame) {
  const RecreationFault& fault = GetParam();
  // The failure is used up by the UpdateScreenMode() below, which lets the retry in the next frame
  // succeed.
  d3d9test::FailCall(fault.call, D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(graphics->UpdateScreenMode(), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains(std::string("Msg : '") + fault.message + "'"));
  EXPECT_TRUE(graphics->IsResetPending());

  // Every operation of a resource without its object fails with an entry.
  void* data = nullptr;
  unsigned short* indices = nullptr;
  // Which resources are left without an object depends on the step that failed, so each check
  // applies only when its object is absent.
  if (ib->GetD3DBuffer() == nullptr) {
    EXPECT_EQ(ib->Lock(&data, &indices), TSE_SUBFUNCTION);
    EXPECT_EQ(ib->Active(), TSE_SUBFUNCTION);
    EXPECT_EQ(ib->Unlock(), TSE_SUBFUNCTION);
  }
  if (dynamicVB->GetD3DBuffer() == nullptr) {
    EXPECT_EQ(dynamicVB->Lock(&data, nullptr), TSE_SUBFUNCTION);
    EXPECT_EQ(dynamicVB->Active(0), TSE_SUBFUNCTION);
  }
  if (texture->GetD3DTexture() == nullptr) {
    EXPECT_EQ(texture->Active(0), TSE_SUBFUNCTION);
  }

  // The entries so far were expected. From here on, the retry must add no error.
  log.Clear();
  EXPECT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  EXPECT_EQ(log.Count("Error"), 0);
  EXPECT_FALSE(graphics->IsResetPending());
  EXPECT_NE(dynamicVB->GetD3DBuffer(), nullptr);
  EXPECT_NE(ib->GetD3DBuffer(), nullptr);
  EXPECT_NE(texture->GetD3DTexture(), nullptr);
  // The indices must outlive a rebuild that failed halfway, whether the buffer's creation, lock or
  // unlock was the failing step.
  EXPECT_EQ(DeviceIndices(), std::vector<uint16_t>(kIndices, kIndices + 6));
}

// The name of a row ends the test name. A message of "-" expects an entry without a text of its
// own.
INSTANTIATE_TEST_SUITE_P(
    Steps, RecreationFaultTest,
    testing::Values(
        RecreationFault{"VertexBuffer", Call::CreateVertexBuffer, "IDirect3DDevice9::CreateVertexBuffer() failed"},
        RecreationFault{"IndexBuffer", Call::CreateIndexBuffer, "IDirect3DDevice9::CreateIndexBuffer() failed"},
        RecreationFault{"IndexLock", Call::IndexBufferLock, "IDirect3DIndexBuffer9::Lock() failed"},
        RecreationFault{"IndexUnlock", Call::IndexBufferUnlock, "-"},
        RecreationFault{"Texture", Call::CreateTexture, "Texture 'stone.tga' : loading failed"},
        RecreationFault{"Caps", Call::GetDeviceCaps, "IDirect3DDevice9::GetDeviceCaps() failed !"}),
    [](const testing::TestParamInfo<RecreationFault>& info) { return info.param.name; });

TEST_F(GraphicsResetTest, ADeletedTextureFileFailsTheReset) {
  // The texture is already loaded, but a reset reads the file again by name and so depends on it
  // still being there.
  std::remove("stone.tga");
  EXPECT_EQ(graphics->UpdateScreenMode(), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("Msg : 'Texture 'stone.tga' : loading failed'"));
  // The failed reset stays due, so the frame tries it again and fails the same way. Once the file
  // is back, the next frame recovers without a new request.
  EXPECT_EQ(graphics->UpdateAndRender(0.0f), TSE_SUBFUNCTION);
  WriteTga("stone.tga", 2, 2, 0x808080);
  EXPECT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
}

}  // namespace
