// Creation of the manager and its device, screen modes and the small queries.
#include "GraphicsTestSupport.h"

namespace {

using d3d9test::Call;

class GraphicsWithoutDeviceTest : public GraphicsTest {
 protected:
  // With false here the fixture hands each test a manager that has no device yet, so the test's
  // own first SetMode call is the one that creates it.
  bool CreatesDevice() override { return false; }
};

TEST_F(GraphicsWithoutDeviceTest, QueriesAnswerBeforeTheDeviceExists) {
  EXPECT_EQ(graphics->GetRefCount(), 1u);
  EXPECT_EQ(graphics->GetDevice(), nullptr);
  EXPECT_EQ(graphics->GetMaxActiveLights(), 4u);
  EXPECT_TRUE(graphics->IsWindowed());
  // Both calls must give the same address: the name is returned by reference to one lasting
  // object, not built anew for each call.
  EXPECT_EQ(&graphics->GetClassName(), &graphics->GetClassName());
  EXPECT_STREQ(graphics->GetClassName().GetText(), "TSGraphics");
  EXPECT_EQ(graphics->Reserved(1, 2), E_FAIL);
  // The pointer starts as a non-null marker that is never followed. Had it started as null, the
  // last check could not tell an untouched output from one that Clone set to null.
  IObject* copy = reinterpret_cast<IObject*>(this);
  EXPECT_EQ(graphics->Clone(&copy), E_FAIL);
  EXPECT_EQ(copy, reinterpret_cast<IObject*>(this));
  // Nothing to draw on yet: no entry, nothing done.
  EXPECT_EQ(graphics->UpdateAndRender(0.1f), S_FALSE);
  EXPECT_EQ(log.Text(), "");
  D3DXVECTOR3 eye, at, up;
  EXPECT_EQ(graphics->GetCamera(&eye, &at, &up), S_OK);
  // The camera has its starting values before there is a device: one unit before the origin,
  // looking at it, with y up.
  EXPECT_EQ(eye.z, -1.0f);
  EXPECT_EQ(at.z, 0.0f);
  EXPECT_EQ(up.y, 1.0f);
}

TEST_F(GraphicsWithoutDeviceTest, InitWithoutCoreIsRejected) {
  IGraphics* other = CreateGraphicsObject();
  EXPECT_EQ(other->Init(nullptr, TestWindow()), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("[TSGraphics::Init()] Error : \"Called function return E_INVALIDARG"));
  log.Clear();
  // A result of 0 shows that the failed Init left no extra reference on the manager, so the
  // caller's single Release ends it.
  EXPECT_EQ(other->Release(), 0u);
  // Nothing was made, so nothing leaked; no core to detach from.
  EXPECT_TRUE(log.Contains("Graphics Engine correctly shutdown"));
  EXPECT_EQ(log.Count("Warning"), 0);
}

TEST_F(GraphicsWithoutDeviceTest, InitReportsAMissingDirect3D) {
  ReleaseManager();
  // Forgets the detach made by the fixture's own manager, so that the single entry expected below
  // belongs to the manager whose Init failed.
  core.detached.clear();
  core.AddRef();
  d3d9test::FailCall(Call::Direct3DCreate9, E_FAIL);
  log.Clear();
  EXPECT_EQ(MakeManager(), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("Msg : 'Direct3DCreate9() failed !'"));
  // Read after the failed Init and before the release, so the drop of one is what the manager
  // gives back when it goes, whatever Init itself did to the count.
  const unsigned coreCount = core.GetRefCount();
  log.Clear();
  ReleaseManager();
  EXPECT_TRUE(log.Contains("Graphics Engine correctly shutdown"));
  ASSERT_EQ(core.detached.size(), 1u);
  EXPECT_EQ(core.GetRefCount(), coreCount - 1);
}

TEST_F(GraphicsWithoutDeviceTest, InitReportsAnUnreadableDisplayMode) {
  ReleaseManager();
  d3d9test::FailCall(Call::GetAdapterDisplayMode, D3DERR_NOTAVAILABLE);
  log.Clear();
  EXPECT_EQ(MakeManager(), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("D3DERR_NOTAVAILABLE"));
  EXPECT_TRUE(log.Contains("Msg : 'IDirect3DDevice9::GetAdapterDisplayMode() failed !'"));
}

TEST_F(GraphicsWithoutDeviceTest, AFailedInitLeavesTheManagerWindowed) {
  // The core asks IsWindowed of a manager whose Init failed, as it stays
  // attached; full screen would lock the window's frame and hide the cursor.
  struct Case {
    const char* name;
    bool withCore;
    Call failing;
    HRESULT failure;
  };
  const Case cases[] = {
      {"no core", false, Call::Direct3DCreate9, S_OK},
      {"no Direct3D", true, Call::Direct3DCreate9, E_FAIL},
      {"no display mode", true, Call::GetAdapterDisplayMode, D3DERR_NOTAVAILABLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IGraphics* other = CreateGraphicsObject();
    ASSERT_NE(other, nullptr);
    // The "no core" row carries S_OK, so nothing is made to fail for it and the null core alone
    // must cause the rejection.
    if (c.failure != S_OK) d3d9test::FailCall(c.failing, c.failure);
    if (c.withCore) core.AddRef();  // the reference the manager gives back when it goes
    EXPECT_EQ(other->Init(c.withCore ? &core : nullptr, TestWindow()), TSE_SUBFUNCTION);
    EXPECT_TRUE(other->IsWindowed());
    // The windowed field goes in as 0, so the 1 expected below must have been written by
    // GetScreenMode.
    ScreenMode mode{0, 0, 0, 16, 24, 8};
    EXPECT_EQ(other->GetScreenMode(&mode), S_OK);
    EXPECT_EQ(mode.windowed, 1u);
    EXPECT_EQ(other->Release(), 0u);
    d3d9test::ResetTestControl();
  }
}

TEST_F(GraphicsWithoutDeviceTest, ASecondInitReleasesTheFirstDirect3DObject) {
  for (bool withDevice : {false, true}) {
    SCOPED_TRACE(withDevice ? "with a device" : "without a device");
    // Counts the objects alive while the fixture's manager holds one. If this is 1, the second
    // Init leaves 1 without a device and 2 with one, and releasing the manager leaves 0 in both
    // passes.
    const unsigned before = d3d9test::GetLiveDirect3DCount();
    if (withDevice) {
      ASSERT_EQ(SetMode(1, 640, 480), S_OK);
    }
    ASSERT_EQ(graphics->Init(&core, TestWindow()), S_OK);
    // The device keeps the object it was made from until it goes itself.
    EXPECT_EQ(d3d9test::GetLiveDirect3DCount(), before + (withDevice ? 1 : 0));
    if (withDevice) {
      // The device made from the first Direct3D object stays in use after the second Init and must
      // still complete a frame.
      EXPECT_EQ(graphics->UpdateAndRender(0.0f), S_OK) << log.Text();
    }
    ReleaseManager();
    EXPECT_EQ(d3d9test::GetLiveDirect3DCount(), before - 1);
    EXPECT_FALSE(log.Contains("D3D9 Interface (count==")) << log.Text();
    // The next pass needs a manager again, and that manager gives one core reference back when it
    // is released, so the reference is added first.
    core.AddRef();
    ASSERT_EQ(MakeManager(), S_OK);
  }
}

struct FallbackCase {
  const char* name;
  int failingAttempts;  // the first n of the three device kinds are refused
  // Counts the slow-device warning only. It belongs to a reference device that was really made:
  // two refusals give 1, but three give 0 because no device comes out of it.
  int warnings;
  bool created;
};
// GoogleTest finds this function by argument type and prints the case's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

class DeviceFallbackTest : public GraphicsWithoutDeviceTest, public testing::WithParamInterface<FallbackCase> {};

TEST_P(DeviceFallbackTest, TriesTheDeviceKindsInOrder) {
  const FallbackCase& c = GetParam();
  // The table is in the order the manager must try. The same index picks which kinds are refused
  // and which kind each recorded attempt is compared with, so a new kind has to go in at its place
  // in the sequence.
  const struct {
    D3DDEVTYPE type;
    DWORD flags;
  } kinds[3] = {{D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE},
                {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
                {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING}};
  for (int i = 0; i < c.failingAttempts; ++i) {
    d3d9test::FailCreateDevice(kinds[i].type, kinds[i].flags, D3DERR_NOTAVAILABLE);
  }
  d3d9test::EnableCallLog(true);
  HRESULT hr = SetMode(1, 640, 480);
  const auto attempts = CallsOf(Call::CreateDevice);
  // One refusal means two attempts, the refused one and the one that works. When all three are
  // refused there is no fourth kind to try, so the count stays at 3.
  ASSERT_EQ(attempts.size(), size_t(c.created ? c.failingAttempts + 1 : 3));
  for (size_t i = 0; i < attempts.size(); ++i) {
    // Arguments count from zero as in IDirect3D9::CreateDevice, so 1 is the device type and 3 the
    // behaviour flags.
    EXPECT_EQ(attempts[i].args[1], kinds[i].type) << i;
    EXPECT_EQ(attempts[i].args[3], kinds[i].flags) << i;
  }
  EXPECT_EQ(log.Count("Warning : \"Device Created in Mode REF (=> very SLOW) !!!\""), c.warnings);
  if (c.created) {
    EXPECT_EQ(hr, S_OK);
    EXPECT_NE(Device(), nullptr);
    EXPECT_EQ(log.Count("Error"), 0);
  } else {
    EXPECT_EQ(hr, TSE_SUBFUNCTION);
    EXPECT_EQ(Device(), nullptr);
    EXPECT_TRUE(log.Contains("D3DERR_NOTAVAILABLE (0x8876086A), Msg : 'IDirect3DDevice9::CreateDevice() failed !'"));
    // A later call tries the whole chain again.
    d3d9test::ResetTestControl();
    EXPECT_EQ(SetMode(1, 640, 480), S_OK);
    EXPECT_NE(Device(), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeviceFallbackTest,
                         testing::Values(FallbackCase{"Hardware", 0, 0, true}, FallbackCase{"Software", 1, 0, true},
                                         FallbackCase{"ReferenceOnly", 2, 1, true}, FallbackCase{"None", 3, 0, false}),
                         [](const testing::TestParamInfo<FallbackCase>& info) { return info.param.name; });

TEST_F(GraphicsWithoutDeviceTest, FirstScreenModeMakesTheDeviceAndPresentsOneFrame) {
  d3d9test::EnableCallLog(true);
  ASSERT_EQ(SetMode(1, 800, 600), S_OK);
  // Windowed: the first device has the starting size, not the record's.
  const D3DPRESENT_PARAMETERS params = d3d9test::GetPresentParameters(Device());
  EXPECT_EQ(params.BackBufferWidth, 640u);
  EXPECT_EQ(params.BackBufferHeight, 480u);
  EXPECT_TRUE(params.Windowed);
  EXPECT_TRUE(params.EnableAutoDepthStencil);
  EXPECT_EQ(params.AutoDepthStencilFormat, D3DFMT_D24S8);
  EXPECT_EQ(params.BackBufferCount, 1u);
  EXPECT_EQ(params.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(d3d9test::GetSwapInterval(Device()), 0);
  // Setting the first mode draws and presents a frame by itself, without a call to
  // UpdateAndRender. The clear and the scene calls checked below belong to that frame.
  EXPECT_EQ(d3d9test::GetPresentCount(Device()), 1u);
  const auto clears = CallsOf(Call::Clear);
  ASSERT_EQ(clears.size(), 1u);
  EXPECT_EQ(clears[0].args[2], D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
  // Argument 3 of Clear is the colour. This first frame is cleared to 0, not to the dark blue that
  // UpdateAndRender uses.
  EXPECT_EQ(clears[0].args[3], 0u);
  EXPECT_EQ(CallsOf(Call::BeginScene).size(), 1u);
  EXPECT_EQ(CallsOf(Call::EndScene).size(), 1u);

  // The sevens are values no answer can have, so the window flag and size must be filled in by the
  // call. The bit counts go in as 32, 24 and 8 and are expected back the same.
  ScreenMode mode{7, 7, 7, 32, 24, 8};
  EXPECT_EQ(graphics->GetScreenMode(&mode), S_OK);
  EXPECT_EQ(mode.windowed, 1u);
  EXPECT_EQ(mode.width, 640u);
  EXPECT_EQ(mode.height, 480u);
  EXPECT_EQ(mode.colorBits, 32);
  EXPECT_EQ(mode.depthBits, 24);
  EXPECT_EQ(mode.stencilBits, 8);

  EXPECT_TRUE(log.Contains("[TSGraphics::SetScreenMode()] MaxStreams=="));
  EXPECT_TRUE(log.Contains(" MaxPrimitiveCount=="));
  EXPECT_TRUE(log.Contains("[TSGraphics::SetScreenMode()] MaxSimultaneousTextures=="));
  EXPECT_TRUE(log.Contains(" MaxTextureBlendStages=="));
}

TEST_F(GraphicsWithoutDeviceTest, WithoutDepthBitsThereIsNoDepthStencilToClear) {
  d3d9test::EnableCallLog(true);
  // The fourth argument is the depth bits. With 0 there is no depth buffer, and Direct3D 9 refuses
  // a Clear that asks for one, so the depth flag has to be left out of every frame's clear.
  ASSERT_EQ(SetMode(1, 640, 480, 0), S_OK);
  EXPECT_FALSE(d3d9test::GetPresentParameters(Device()).EnableAutoDepthStencil);
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK);
  for (const auto& clear : CallsOf(Call::Clear)) {
    EXPECT_EQ(clear.args[2], D3DCLEAR_TARGET);
    EXPECT_EQ(clear.result, S_OK);
  }
  // One clear comes from the frame that SetMode presents and one from UpdateAndRender.
  EXPECT_EQ(CallsOf(Call::Clear).size(), 2u);
}

TEST_F(GraphicsWithoutDeviceTest, AnyDepthBitsGiveTheOnePackedFormat) {
  // Asks for 16 depth bits and no stencil bits, and still expects the 24-bit depth format with 8
  // stencil bits.
  ScreenMode mode{1, 640, 480, 16, 16, 0};
  ASSERT_EQ(graphics->SetScreenMode(&mode), S_OK);
  const D3DPRESENT_PARAMETERS params = d3d9test::GetPresentParameters(Device());
  EXPECT_TRUE(params.EnableAutoDepthStencil);
  EXPECT_EQ(params.AutoDepthStencilFormat, D3DFMT_D24S8);
}

TEST_F(GraphicsWithoutDeviceTest, FullScreenTakesTheRecordsSizeInTheDesktopFormat) {
  ASSERT_EQ(SetMode(0, 1024, 768), S_OK);
  EXPECT_FALSE(graphics->IsWindowed());
  const D3DPRESENT_PARAMETERS params = d3d9test::GetPresentParameters(Device());
  EXPECT_FALSE(params.Windowed);
  EXPECT_EQ(params.BackBufferWidth, 1024u);
  EXPECT_EQ(params.BackBufferHeight, 768u);
  EXPECT_EQ(params.BackBufferFormat, D3DFMT_X8R8G8B8);
  ScreenMode mode{};
  graphics->GetScreenMode(&mode);
  EXPECT_EQ(mode.windowed, 0u);
  EXPECT_EQ(mode.width, 1024u);
  // Back to a window: the back buffer follows the client area again.
  ASSERT_EQ(SetMode(1, 0, 0), S_OK);
  EXPECT_TRUE(graphics->IsWindowed());
  // The record passed a size of 0 by 0. In a window that size is not used, and 640 comes from the
  // client area.
  EXPECT_EQ(d3d9test::GetPresentParameters(Device()).BackBufferWidth, 640u);
}

TEST_F(GraphicsTest, LaterScreenModesResetAndReportTheirFailure) {
  ASSERT_EQ(SetMode(1, 640, 480), S_OK);
  // The device exists already, so this mode goes through Reset, and the device limits are logged
  // for it as well.
  EXPECT_EQ(log.Count("MaxStreams=="), 1);
  log.Clear();
  d3d9test::FailCall(Call::Reset, D3DERR_INVALIDCALL);
  // The caller sees only the general code; the name of the failing Direct3D call goes to the log.
  EXPECT_EQ(SetMode(1, 640, 480), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("Msg : 'IDirect3DDevice9::Reset() failed !'"));
  EXPECT_TRUE(log.Contains("[TSGraphics::SetScreenMode()] Error"));
}

}  // namespace
