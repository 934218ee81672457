// The manager's destructor: the report of what was left alive, forced
// releases, and the device and Direct3D object released to nothing.
#include "GraphicsTestSupport.h"
#include "TestImages.h"

namespace {

using d3d9test::Call;

// Each test leaves the manager in some state and then calls Shutdown(), which checks the common
// result. The test itself then looks at the log for the report that fits its case.
class GraphicsShutdownTest : public GraphicsTest {
 protected:
  // Releases the manager and checks what every shutdown must leave.
  void Shutdown() {
    const unsigned coreCount = core.GetRefCount();
    // The address is kept because the manager is gone when it is compared with the entry the core
    // recorded.
    IObject* manager = graphics;
    // Leaves only the destructor's own entries in the log, which lets a test compare the whole
    // text.
    log.Clear();
    ReleaseManager();
    ASSERT_EQ(core.detached.size(), 1u);
    EXPECT_EQ(core.detached[0], manager);
    EXPECT_EQ(core.GetRefCount(), coreCount - 1);
    EXPECT_EQ(d3d9test::GetLiveDeviceCount(), 0u);
    EXPECT_EQ(d3d9test::GetLiveDirect3DCount(), 0u);
  }
};

TEST_F(GraphicsShutdownTest, ACleanShutdownSaysSoAndNothingElse) {
  VB* vb = nullptr;
  ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZ, 10, false, &vb), S_OK);
  ASSERT_EQ(graphics->SetLightning(true, 0), S_OK);
  // Lighting and stencil shadows stay on, so whatever they use must be given back without being
  // reported as a leak.
  ASSERT_EQ(graphics->SetStencilShadow(true), S_OK);
  vb->Release();
  d3d9test::EnableCallLog(true);
  Shutdown();
  EXPECT_EQ(log.Text(), "[TSGraphics::Destructor()] Graphics Engine correctly shutdown\n");
  // Everything unbound before the device goes.
  EXPECT_EQ(CallsOf(Call::SetIndices).size(), 1u);
  EXPECT_EQ(CallsOf(Call::SetVertexShader).size(), 1u);
  EXPECT_EQ(CallsOf(Call::SetPixelShader).size(), 1u);
  EXPECT_GE(CallsOf(Call::SetTexture).size(), 1u);
  EXPECT_GE(CallsOf(Call::SetStreamSource).size(), 1u);
}

TEST_F(GraphicsShutdownTest, LeakedGeometriesAreReleasedUntilGone) {
  FakeModel font(graphics, "font", &events, false);
  ASSERT_EQ(font.Register(), S_OK);
  // The extra reference means that a single release would not bring the count to 0; the destructor
  // has to repeat it.
  font.AddRef();
  Shutdown();
  // The model lives on the test's stack, so its flag and count can still be read after its
  // destruction.
  EXPECT_TRUE(font.destroyed);
  EXPECT_EQ(font.GetRefCount(), 0u);
  EXPECT_EQ(log.Count("Warning : \"1 geometrie(s) still alive (or dead but not removed => Access Violation) !\""), 1);
  EXPECT_FALSE(log.Contains("don't call RemoveGeometry"));
  EXPECT_FALSE(log.Contains("correctly shutdown"));
}

TEST_F(GraphicsShutdownTest, GeometriesThatStayListedAreReported) {
  FakeModel stuck(graphics, "stuck", &events, false);
  // The model reaches a count of 0 but keeps its entry in the manager's list, which is what the
  // second warning reports.
  stuck.removesItself = false;
  ASSERT_EQ(stuck.Register(), S_OK);
  Shutdown();
  EXPECT_TRUE(stuck.destroyed);
  EXPECT_TRUE(log.Contains("Warning : \"1 geometrie(s) don't call RemoveGeometry() in their destructor !\""));
}

// A renderable object as the engine's own: freed when its count reaches 0,
// taking one registration with it.
class HeapGeometry final : public ObjectImpl<HeapGeometry, IGeometry> {
 public:
  explicit HeapGeometry(IGraphics* graphics) : graphics(graphics) {}
  ~HeapGeometry() { graphics->RemoveGeometry(this); }
  const String& GetClassName() override {
    static const String* className = nullptr;
    return PermanentClassName(className, "HeapGeometry");
  }
  HRESULT Render() override { return S_OK; }
  HRESULT GetCreationParams(String*, String*) override { return E_FAIL; }
  HRESULT GetBoundingBox(D3DXVECTOR3*, D3DXVECTOR3*) override { return E_FAIL; }

 private:
  // Held without a reference. The manager must still be usable when this object is destroyed, as
  // it is when its own destructor does the releasing.
  IGraphics* graphics;
};

TEST_F(GraphicsShutdownTest, AGeometryRegisteredTwiceIsReleasedOnce) {
  HeapGeometry* twice = new HeapGeometry(graphics);
  twice->AddRef();
  // Two calls make two entries for one object, so the first warning counts 2. The object's
  // destruction removes one entry, and the second warning counts the 1 that remains.
  ASSERT_EQ(graphics->AddGeometry(twice), S_OK);
  ASSERT_EQ(graphics->RegisterGeometry(twice), S_OK);
  // Its destruction removes one entry; the other is left pointing at freed memory.
  Shutdown();
  EXPECT_TRUE(log.Contains("Warning : \"2 geometrie(s) still alive (or dead but not removed => Access Violation) !\""));
  EXPECT_TRUE(log.Contains("Warning : \"1 geometrie(s) don't call RemoveGeometry() in their destructor !\""));
  EXPECT_FALSE(log.Contains("correctly shutdown"));
}

TEST_F(GraphicsShutdownTest, LeakedResourcesAreReportedAndReleased) {
  WriteTga("leak.tga", 2, 2, 0xFF0000);
  VB* vb = nullptr;
  IB* ib = nullptr;
  Texture* texture = nullptr;
  ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZ, 10, false, &vb), S_OK);
  ASSERT_EQ(graphics->CreateIB(6, false, &ib), S_OK);
  ASSERT_EQ(graphics->CreateTexture("leak.tga", &texture), S_OK);
  // The vertex buffer now has two references but is still reported as 1: the warning counts
  // objects, and the release must go on until the buffer is gone.
  vb->AddRef();
  Shutdown();
  EXPECT_TRUE(log.Contains("Warning : \"1 VB(s) not released !\""));
  EXPECT_TRUE(log.Contains("Warning : \"1 IB(s) not released !\""));
  EXPECT_TRUE(log.Contains("Warning : \"1 Texture(s) not released !\""));
  // Taken out of their lists, they no longer stand in the way.
  EXPECT_TRUE(log.Contains("[TSGraphics::Destructor()] Graphics Engine correctly shutdown\n"));
}

TEST_F(GraphicsShutdownTest, ExtraDeviceReferencesAreReleased) {
  // This reference is the 1 in the warning. Unlike leaked resources, it also suppresses the line
  // about a correct shutdown.
  Device()->AddRef();
  Shutdown();
  EXPECT_TRUE(log.Contains("Warning : \"d3dDevice9 Interface (count==1) !\""));
  EXPECT_FALSE(log.Contains("correctly shutdown"));
}

TEST_F(GraphicsShutdownTest, AManagerWithoutDeviceShutsDownCleanly) {
  ReleaseManager();
  // The fixture's first manager has already detached, and Shutdown() expects exactly one entry.
  core.detached.clear();
  core.AddRef();
  d3d9test::FailCall(Call::Direct3DCreate9, E_FAIL);
  // The failed call still leaves a manager in graphics, one without Direct3D or a device, for
  // Shutdown() to release.
  ASSERT_EQ(MakeManager(), TSE_SUBFUNCTION);
  Shutdown();
  EXPECT_EQ(log.Text(), "[TSGraphics::Destructor()] Graphics Engine correctly shutdown\n");
}

}  // namespace
