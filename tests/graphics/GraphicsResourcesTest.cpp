// Vertex buffers, index buffers and textures: creation, the position scratch,
// the shadow-volume buffer's size, binding caches, locks and texture lookup.
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>

#include "AllocationFaults.h"
#include "GraphicsTestSupport.h"
#include "TestImages.h"
#include "graphics/ResourceCache.h"

namespace {

using d3d9test::Call;

// Drives the graphics manager against a test device whose calls can be logged, counted and made to
// fail. A test creates resources through the manager, then compares the returned code, the
// device's live-resource count, the recorded call arguments and the captured error log. Creating a
// vertex buffer can also enlarge two things the manager shares between buffers, the position
// scratch and the shadow-volume buffer, so expected counts depend on what was created earlier in
// the same test. Faults are armed just before the call they should hit, and call logs are cleared
// just before the calls they should record.
class GraphicsResourcesTest : public GraphicsTest {};

// One creation request and what the device should be asked for. The stride is the byte size of one
// vertex in that format: position and normal take 12 + 12 = 24, while a transformed position, a
// colour and one texture coordinate pair take 16 + 4 + 8 = 28. A format of 0 is expected to count
// as one byte per vertex.
struct VertexBufferCase {
  DWORD fvf;
  bool dynamic;
  unsigned stride;
  DWORD usage;
  D3DPOOL pool;
};

TEST_F(GraphicsResourcesTest, VertexBuffersAreMadeAsTheirKindWants) {
  const VertexBufferCase cases[] = {
      {D3DFVF_XYZ | D3DFVF_NORMAL, false, 24, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED},
      {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, true, 28, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT},
      {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, true, 24, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT},
      {0, false, 1, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED},
  };
  for (const VertexBufferCase& c : cases) {
    SCOPED_TRACE(c.fvf);
    d3d9test::EnableCallLog(true);
    // Emptying the log here makes entry 0 below belong to this case and not to the one before it.
    d3d9test::ClearCallLog();
    VB* vb = nullptr;
    ASSERT_EQ(graphics->CreateVB(c.fvf, 10, c.dynamic, &vb), S_OK);
    const auto made = CallsOf(Call::CreateVertexBuffer);
    // At least one call, not exactly one: the first case also creates the shadow-volume buffer,
    // for 6 * 10 = 60 vertices, and the later cases find it large enough. The requested buffer is
    // created first, so entry 0 is the one to check.
    ASSERT_GE(made.size(), 1u);
    EXPECT_EQ(made[0].args[0], c.stride * 10);
    EXPECT_EQ(made[0].args[1], c.usage);
    EXPECT_EQ(made[0].args[2], c.fvf);
    EXPECT_EQ(made[0].args[3], c.pool);
    EXPECT_EQ(vb->GetRefCount(), 1u);
    EXPECT_EQ(vb->GetCount(), 10u);
    EXPECT_EQ(vb->GetStride(), c.stride);
    EXPECT_STREQ(vb->GetClassName().GetText(), "VB");
    IObject* untouched = nullptr;
    // Cloning is refused, and the caller's pointer must stay as it was.
    EXPECT_EQ(vb->Clone(&untouched), E_FAIL);
    EXPECT_EQ(untouched, nullptr);
    EXPECT_EQ(vb->Release(), 0u);
  }
}

TEST_F(GraphicsResourcesTest, MissingOutPointersAreRejected) {
  EXPECT_EQ(graphics->CreateVB(D3DFVF_XYZ, 3, false, nullptr), TSE_SUBFUNCTION);
  EXPECT_EQ(graphics->CreateIB(3, false, nullptr), TSE_SUBFUNCTION);
  EXPECT_EQ(graphics->CreateTexture("x.tga", nullptr), TSE_SUBFUNCTION);
  // One entry for each of the three refused calls above, so a bad argument is reported once and
  // not again by an outer layer.
  EXPECT_EQ(log.Count("E_INVALIDARG"), 3);
  EXPECT_TRUE(log.Contains("[TSGraphics::CreateVB()] Error"));
  EXPECT_TRUE(log.Contains("See : \"tsgraphres\""));
}

TEST_F(GraphicsResourcesTest, ReleasedResourcesLeaveTheDevice) {
  VB* vb = nullptr;
  IB* ib = nullptr;
  // Counted before any vertex buffer exists, so the shadow-volume buffer is not yet part of this
  // number.
  const unsigned before = d3d9test::GetLiveResourceCount(Device());
  ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZ, 3, false, &vb), S_OK);
  ASSERT_EQ(graphics->CreateIB(3, false, &ib), S_OK);
  EXPECT_EQ(vb->AddRef(), 2u);
  EXPECT_EQ(vb->Release(), 1u);
  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(ib->Release(), 0u);
  // Only the shadow-volume buffer that the vertex buffer brought stays.
  EXPECT_EQ(d3d9test::GetLiveResourceCount(Device()), before + 1);
  ASSERT_NE(graphics->GetShadowVolumeVB(), nullptr);
}

TEST_F(GraphicsResourcesTest, DynamicBuffersShareOneGrowingScratch) {
  VB* font = nullptr;
  ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 3840, true, &font), S_OK);
  // The buffer's own need, then the shadow buffer of six times as many.
  EXPECT_EQ(graphics->GetPositionScratchCapacity(), 23040u);
  ASSERT_NE(graphics->GetShadowVolumeVB(), nullptr);
  EXPECT_EQ(graphics->GetShadowVolumeVB()->GetCount(), 23040u);
  // Both addresses are kept to show below that a smaller request replaces neither object.
  D3DXVECTOR3* scratch = graphics->GetPositionScratch();
  VB* shadow = graphics->GetShadowVolumeVB();

  VB* small = nullptr;
  // 600 vertices need a scratch of 600 and a shadow buffer of 3600, both below the 23040 already
  // there, so nothing may be reallocated.
  ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZ, 600, true, &small), S_OK);
  EXPECT_EQ(graphics->GetPositionScratch(), scratch);
  EXPECT_EQ(graphics->GetShadowVolumeVB(), shadow);

  void* data = nullptr;
  D3DXVECTOR3* positions = nullptr;
  ASSERT_EQ(small->Lock(&data, &positions), S_OK);
  // A dynamic buffer has no position array of its own: its lock hands out the manager's scratch.
  // Positions written for one dynamic buffer therefore last only until another one writes its own.
  EXPECT_EQ(positions, scratch);
  EXPECT_EQ(small->GetPositions(), scratch);
  ASSERT_EQ(small->Unlock(), S_OK);
  small->Release();
  font->Release();
}

TEST_F(GraphicsResourcesTest, StaticBuffersKeepTheirOwnPositions) {
  VB* vb = nullptr;
  ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZ | D3DFVF_NORMAL, 4, false, &vb), S_OK);
  void* data = nullptr;
  D3DXVECTOR3* positions = nullptr;
  ASSERT_EQ(vb->Lock(&data, &positions), S_OK);
  ASSERT_NE(positions, nullptr);
  // A static buffer owns its array, which is why the position written next can still be read after
  // the unlock, whatever dynamic buffers do with the scratch.
  EXPECT_NE(positions, graphics->GetPositionScratch());
  positions[3] = D3DXVECTOR3(1, 2, 3);
  ASSERT_EQ(vb->Unlock(), S_OK);
  EXPECT_EQ(vb->GetPositions()[3].z, 3.0f);
  // No positions wanted: the lock still works.
  EXPECT_EQ(vb->Lock(&data, nullptr), S_OK);
  EXPECT_EQ(vb->Unlock(), S_OK);
  // The positions are optional but the data pointer is not, so this lock is refused.
  EXPECT_EQ(vb->Lock(nullptr, &positions), TSE_SUBFUNCTION);
  vb->Release();
}

TEST_F(GraphicsResourcesTest, AFailedScratchGrowthKeepsTheOldScratch) {
  VB* first = nullptr;
  ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZ, 100, true, &first), S_OK);
  D3DXVECTOR3* scratch = graphics->GetPositionScratch();
  const unsigned capacity = graphics->GetPositionScratchCapacity();
  ASSERT_EQ(capacity, 600u);
  // The fault matches on the exact byte count: 4321 vectors of 12 bytes are 51852 bytes. The count
  // is above the capacity of 600, so the scratch has to grow, and odd enough that no other array
  // here is likely to have that size.
  FailNothrowArrayAllocationOf(sizeof(D3DXVECTOR3) * 4321);
  VB* big = nullptr;
  EXPECT_EQ(graphics->CreateVB(D3DFVF_XYZ, 4321, true, &big), TSE_SUBFUNCTION);
  EXPECT_EQ(big, nullptr);
  EXPECT_TRUE(log.Contains("E_OUTOFMEMORY (0x8007000E), Msg : 'Not Enough Memory'"));
  EXPECT_EQ(log.Count("[TSGraphics::CreateVB()] Error"), 1);
  // The old scratch may be given up only once the new one exists. Dynamic buffers made earlier
  // still lock into it, as the lock on the first buffer shows below.
  EXPECT_EQ(graphics->GetPositionScratch(), scratch);
  EXPECT_EQ(graphics->GetPositionScratchCapacity(), capacity);
  void* data = nullptr;
  D3DXVECTOR3* positions = nullptr;
  ASSERT_EQ(first->Lock(&data, &positions), S_OK);
  EXPECT_EQ(positions, scratch);
  first->Unlock();
  first->Release();
}

TEST_F(GraphicsResourcesTest, TheShadowBufferGrowsToSixTimesTheLargestBuffer) {
  VB* a = nullptr;
  ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZ, 50, false, &a), S_OK);
  VB* shadow = graphics->GetShadowVolumeVB();
  ASSERT_NE(shadow, nullptr);
  // Six shadow vertices for one source vertex: 6 * 50 = 300.
  EXPECT_EQ(shadow->GetCount(), 300u);
  EXPECT_TRUE(shadow->IsDynamic());
  EXPECT_EQ(shadow->GetFvf(), D3DFVF_XYZ);

  VB* b = nullptr;
  ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZ, 100, false, &b), S_OK);
  ASSERT_NE(graphics->GetShadowVolumeVB(), nullptr);
  EXPECT_EQ(graphics->GetShadowVolumeVB()->GetCount(), 600u);
  // Fetched again because growth may have replaced the object, after which the earlier pointer
  // must not be used.
  shadow = graphics->GetShadowVolumeVB();

  VB* c = nullptr;
  // 50 vertices need 300, and 600 are there: the shadow buffer never shrinks to fit a smaller
  // request.
  ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZ, 50, false, &c), S_OK);
  EXPECT_EQ(graphics->GetShadowVolumeVB(), shadow);
  // a, b, c and the one shadow buffer.
  const unsigned live = d3d9test::GetLiveResourceCount(Device());
  a->Release();
  b->Release();
  c->Release();
  // Exactly three fewer: the shadow buffer belongs to the manager and outlives the buffers that
  // made it grow.
  EXPECT_EQ(d3d9test::GetLiveResourceCount(Device()), live - 3);
}

TEST_F(GraphicsResourcesTest, AFailedShadowBufferLeavesTheOldOneAndLeaksNothing) {
  VB* a = nullptr;
  ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZ, 50, false, &a), S_OK);
  VB* shadow = graphics->GetShadowVolumeVB();
  const unsigned live = d3d9test::GetLiveResourceCount(Device());
  // The new buffer itself is made, the larger shadow buffer is refused.
  d3d9test::FailCall(Call::CreateVertexBuffer, D3DERR_OUTOFVIDEOMEMORY, 1);
  VB* b = nullptr;
  EXPECT_EQ(graphics->CreateVB(D3DFVF_XYZ, 100, false, &b), TSE_SUBFUNCTION);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(graphics->GetShadowVolumeVB(), shadow);
  EXPECT_EQ(shadow->GetCount(), 300u);
  // An unchanged count covers both halves of the failure: the new vertex buffer, already created
  // on the device, was released again, and the old shadow buffer was kept.
  EXPECT_EQ(d3d9test::GetLiveResourceCount(Device()), live);
  EXPECT_TRUE(
      log.Contains("D3DERR_OUTOFVIDEOMEMORY (0x8876017C), Msg : 'IDirect3DDevice9::CreateVertexBuffer() failed'"));
  // The device's own error is logged first, then the generic code as the failure passes up through
  // the caller.
  EXPECT_TRUE(log.Contains("TSE_SUBFUNCTION (0x87654321), Msg : '-'"));
  a->Release();
}

TEST_F(GraphicsResourcesTest, AResourceItsListCannotTakeIsReleasedAndNotHandedOut) {
  WriteTga("listed.tga", 2, 2, 0x0000FF);
  // A first buffer makes the shadow buffer large enough for the second, so
  // that only the second's own node is asked for.
  VB* first = nullptr;
  ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZ, 10, false, &first), S_OK);
  struct Case {
    const char* name;
    std::size_t nodeBytes;
    // The manager's create methods take differently typed out pointers, so each case wraps its
    // call to return a plain object pointer. The wrappers store the result even on failure, which
    // lets the loop see that nothing was handed out.
    std::function<HRESULT(IObject**)> create;
  };
  const Case cases[] = {
      {"vertex buffer", ListNodeBytes<VB>(),
       [this](IObject** out) {
         VB* vb = nullptr;
         const HRESULT hr = graphics->CreateVB(D3DFVF_XYZ, 10, false, &vb);
         *out = vb;
         return hr;
       }},
      {"index buffer", ListNodeBytes<IB>(),
       [this](IObject** out) {
         IB* ib = nullptr;
         const HRESULT hr = graphics->CreateIB(9, false, &ib);
         *out = ib;
         return hr;
       }},
      {"texture", ListNodeBytes<Texture>(),
       [this](IObject** out) {
         Texture* texture = nullptr;
         const HRESULT hr = graphics->CreateTexture("listed.tga", &texture);
         *out = texture;
         return hr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned live = d3d9test::GetLiveResourceCount(Device());
    log.Clear();
    IObject* out = nullptr;
    // Only the list node's allocation fails, at a point where the device resource may already
    // exist. The live count below shows that such a resource does not stay behind.
    FailNothrowObjectAllocationOf(c.nodeBytes);
    EXPECT_EQ(c.create(&out), TSE_SUBFUNCTION);
    // Switches the fault off in case nothing used it up, so that it cannot hit the second,
    // successful creation.
    FailNothrowObjectAllocationOf(0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(d3d9test::GetLiveResourceCount(Device()), live);
    EXPECT_EQ(log.Count("E_OUTOFMEMORY (0x8007000E), Msg : 'Not Enough Memory'"), 1) << log.Text();
    // Whatever the failure made the manager forget, it can still make one.
    ASSERT_EQ(c.create(&out), S_OK) << log.Text();
    EXPECT_EQ(d3d9test::GetLiveResourceCount(Device()), live + 1);
    EXPECT_EQ(out->Release(), 0u);
  }
  first->Release();
}

TEST_F(GraphicsResourcesTest, IndexBuffersHoldTheirCopyAndTriangles) {
  const struct {
    bool dynamic;
    DWORD usage;
  } cases[] = {{false, D3DUSAGE_WRITEONLY}, {true, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY}};
  for (const auto& c : cases) {
    d3d9test::EnableCallLog(true);
    d3d9test::ClearCallLog();
    IB* ib = nullptr;
    ASSERT_EQ(graphics->CreateIB(10, c.dynamic, &ib), S_OK);
    const auto made = CallsOf(Call::CreateIndexBuffer);
    // Exactly one call here, since an index buffer brings no shadow buffer with it.
    ASSERT_EQ(made.size(), 1u);
    // Ten 16-bit indices take 20 bytes.
    EXPECT_EQ(made[0].args[0], 20u);
    EXPECT_EQ(made[0].args[1], c.usage);
    EXPECT_EQ(made[0].args[2], D3DFMT_INDEX16);
    // Static index buffers are expected in the default pool too, unlike static vertex buffers,
    // which go to the managed pool.
    EXPECT_EQ(made[0].args[3], D3DPOOL_DEFAULT);
    EXPECT_EQ(ib->GetCount(), 10u);
    // Whole triangles only: 10 / 3 gives 3, and the tenth index belongs to none.
    EXPECT_EQ(ib->GetTriangleCount(), 3u);
    EXPECT_STREQ(ib->GetClassName().GetText(), "IB");
    // Before the first unlock no edge claims a neighbour.
    for (unsigned t = 0; t < 3; ++t) {
      for (const TriangleEdge& edge : ib->GetTriangleInfos()[t].edges) EXPECT_EQ(edge.neighbourTriangle, -1);
    }
    void* data = nullptr;
    unsigned short* indices = nullptr;
    // Unlike a vertex buffer's lock, this one needs both out pointers and refuses if either is
    // missing.
    EXPECT_EQ(ib->Lock(&data, nullptr), TSE_SUBFUNCTION);
    EXPECT_EQ(ib->Lock(nullptr, &indices), TSE_SUBFUNCTION);
    ASSERT_EQ(ib->Lock(&data, &indices), S_OK);
    // The index pointer leads to the buffer's copy in system memory, not to the locked device
    // memory.
    EXPECT_EQ(indices, ib->GetIndices());
    // The last lock argument holds the flags. A dynamic buffer discards its old contents, while a
    // static one is locked without flags.
    EXPECT_EQ(CallsOf(Call::IndexBufferLock).back().args[3], c.dynamic ? D3DLOCK_DISCARD : 0u);
    EXPECT_EQ(ib->Unlock(), S_OK);
    EXPECT_EQ(ib->Release(), 0u);
  }
}

// Binding: a resource already bound is not bound again, and one the device
// refused is not taken for bound.
TEST_F(GraphicsResourcesTest, BindingIsCachedOnlyOnceTheDeviceTookIt) {
  WriteTga("white.tga", 4, 4, 0xFFFFFF);
  VB* vb = nullptr;
  IB* ib = nullptr;
  Texture* texture = nullptr;
  ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZ, 3, false, &vb), S_OK);
  ASSERT_EQ(graphics->CreateIB(3, false, &ib), S_OK);
  ASSERT_EQ(graphics->CreateTexture("white.tga", &texture), S_OK);
  const struct {
    const char* name;
    Call deviceCall;
    std::function<HRESULT()> bind;
  } cases[] = {{"VB", Call::SetStreamSource, [&] { return vb->Active(0); }},
               {"IB", Call::SetIndices, [&] { return ib->Active(); }},
               {"Texture", Call::SetTexture, [&] { return texture->Active(0); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets what is bound, so that the first bind has to reach the device.
    CurrentResources().Clear();
    d3d9test::EnableCallLog(true);
    d3d9test::ClearCallLog();
    d3d9test::FailCall(c.deviceCall, D3DERR_INVALIDCALL);
    // Three binds, two device calls. The first is refused and must not be remembered, the second
    // reaches the device and succeeds, and the third is answered from the cache with S_FALSE. Had
    // the refused bind been cached, the second would return S_FALSE with nothing bound.
    EXPECT_EQ(c.bind(), TSE_SUBFUNCTION);
    EXPECT_EQ(c.bind(), S_OK);
    EXPECT_EQ(c.bind(), S_FALSE);
    EXPECT_EQ(CallsOf(c.deviceCall).size(), 2u);
  }
  EXPECT_EQ(d3d9test::GetTexture(Device(), 0), texture->GetD3DTexture());
  EXPECT_EQ(d3d9test::GetStreamSource(Device(), 0, nullptr), vb->GetD3DBuffer());
  // Binding the vertex buffer also sets its vertex format on the device.
  EXPECT_EQ(d3d9test::GetFVF(Device()), D3DFVF_XYZ);
  EXPECT_EQ(d3d9test::GetIndices(Device()), ib->GetD3DBuffer());

  d3d9test::ClearCallLog();
  EXPECT_EQ(graphics->DisableTexture(0), S_OK);
  EXPECT_EQ(d3d9test::GetTexture(Device(), 0), nullptr);
  // Disabling the stage has to drop the cached texture as well, or this bind would return S_FALSE
  // and leave the stage empty. The two calls counted next are the one that cleared the stage and
  // this one.
  EXPECT_EQ(texture->Active(0), S_OK);
  EXPECT_EQ(CallsOf(Call::SetTexture).size(), 2u);

  texture->Release();
  ib->Release();
  vb->Release();
}

TEST_F(GraphicsResourcesTest, OnlyStreamZeroTakesAFixedFunctionBuffer) {
  VB* vb = nullptr;
  ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZ, 3, false, &vb), S_OK);
  EXPECT_EQ(vb->Active(1), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("E_INVALIDARG (0x80070057), Msg : 'Multi-Stream use in FixedPipeline'"));
  // The refused stream must not leave the buffer recorded as bound, so the bind to stream 0 below
  // still does its work.
  EXPECT_EQ(CurrentResources().vertexBuffer, nullptr);
  EXPECT_EQ(vb->Active(0), S_OK);
  vb->Release();
}

TEST_F(GraphicsResourcesTest, ADestroyedBufferIsNoLongerTakenForBound) {
  VB* first = nullptr;
  ASSERT_EQ(graphics->CreateVB(D3DFVF_XYZ, 3, false, &first), S_OK);
  ASSERT_EQ(first->Active(0), S_OK);
  first->Release();
  // A pointer left in the cache could match a later buffer created at the same address, whose
  // first bind would then be skipped.
  EXPECT_EQ(CurrentResources().vertexBuffer, nullptr);
}

TEST_F(GraphicsResourcesTest, TexturesAreLookedUpInTheDataFolderSecond) {
  mkdir("data", 0755);
  WriteTga("data/only-in-data.tga", 2, 2, 0x00FF00);
  WriteTga("here.tga", 2, 2, 0x0000FF);
  Texture* here = nullptr;
  Texture* data = nullptr;
  ASSERT_EQ(graphics->CreateTexture("here.tga", &here), S_OK);
  EXPECT_STREQ(here->GetName().GetText(), "here.tga");
  ASSERT_EQ(graphics->CreateTexture("only-in-data.tga", &data), S_OK);
  // The name becomes the path under which the file was found, not the one asked for.
  EXPECT_STREQ(data->GetName().GetText(), "./data/only-in-data.tga");
  EXPECT_STREQ(data->GetClassName().GetText(), "Texture");
  // Falling back to the data folder is normal and must leave no error entry for the failed first
  // look.
  EXPECT_EQ(log.Text(), "");

  here->Release();
  data->Release();
}

// A texture that cannot be loaded fails with D3DX's answer; the entry says
// whether no file was there, or one was and did not load.
TEST_F(GraphicsResourcesTest, ATextureThatDoesNotLoadSaysWhetherItsFileWasThere) {
  mkdir("data", 0755);
  const char damaged[] = "not an image";
  for (const char* path : {"damaged-here.tga", "data/damaged-in-data.tga"}) {
    std::FILE* file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    // The size includes the terminating zero, so 13 bytes are written: a file that exists but
    // holds no image.
    std::fwrite(damaged, 1, sizeof(damaged), file);
    std::fclose(file);
  }
  struct Case {
    const char* name;
    const char* entry;
  };
  // All three cases end in the same error code, and only the message tells them apart. It quotes
  // the name as requested, even for the file that lies in the data folder.
  const Case cases[] = {
      {"nowhere.tga", "Texture 'nowhere.tga' : file not found (looked for 'nowhere.tga' and './data/nowhere.tga')"},
      {"damaged-here.tga", "Texture 'damaged-here.tga' : loading failed"},
      {"damaged-in-data.tga", "Texture 'damaged-in-data.tga' : loading failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    Texture* texture = nullptr;
    EXPECT_EQ(graphics->CreateTexture(c.name, &texture), TSE_SUBFUNCTION);
    EXPECT_EQ(texture, nullptr);
    EXPECT_TRUE(log.Contains("D3DXERR_INVALIDDATA (0x88760B59), Msg : '" + std::string(c.entry) + "'")) << log.Text();
    // The failed load is reported once, although two places may have been searched.
    EXPECT_EQ(log.Count("[TSGraphics::CreateTexture()] Error"), 1);
  }
}

}  // namespace
