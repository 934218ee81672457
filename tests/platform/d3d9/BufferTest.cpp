// Vertex and index buffers drawn from OpenGL buffer objects: indexed draws reach
// the vertices their base vertex, start index and stream offset name; the index
// range check sees every index, a DISCARD fill's too; changed contents are drawn;
// no draw reads a locked buffer; a buffer without memory fails its creation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "support/AllocationProbe.h"
#include "support/LogCapture.h"

using namespace d3d9test;

namespace {

// Draws small coloured triangles from vertex and index buffers and judges the result by single
// pixels read back. The fixture sets the shared state in SetUp; a drawing test then fills buffers,
// binds them to stream 0 and the index slot, draws between BeginScene and EndScene, and unbinds
// the buffers before it releases them. Refusals are checked by the HRESULT, in one test by the log
// entry too. The last test draws nothing: it makes an allocation fail during creation and looks at
// what the device leaves behind.
constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kGreen = 0xFF00FF00;
constexpr D3DCOLOR kBlue = 0xFF0000FF;
constexpr D3DCOLOR kBlack = 0xFF000000;

// A triangle over the target's centre, or (off) one in its top-left corner.
void Triangle(ColorVertex* out, D3DCOLOR color, bool centre) {
  // The two shapes do not overlap, so one pixel tells one triangle: (32, 32) lies in the centre
  // one and (1, 1) in the corner one. Exactly three vertices are written, so out needs room for
  // three.
  if (centre) {
    out[0] = {-0.5f, -0.5f, 0.5f, color};
    out[1] = {0.0f, 0.5f, 0.5f, color};
    out[2] = {0.5f, -0.5f, 0.5f, color};
  } else {
    out[0] = {-1.0f, 0.7f, 0.5f, color};
    out[1] = {-1.0f, 1.0f, 0.5f, color};
    out[2] = {-0.7f, 1.0f, 0.5f, color};
  }
}

// Leaves every test with culling off, so that a triangle's winding cannot hide it, and with the
// vertex format of ColorVertex. A test that draws other vertices sets its own format after this.
class BufferTest : public DeviceFixture {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp only returns from that function; without the macro the
    // lines below would go on to use a device that may not exist.
    ASSERT_NO_FATAL_FAILURE(DeviceFixture::SetUp());
    Unlit();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetFVF(kColorFvf);
  }

  // The length is in bytes whatever the format, so nine 16-bit indices are 18 and nine 32-bit ones
  // 36. It returns a value and so cannot use ASSERT: a failed creation is recorded and gives NULL,
  // which callers check before they draw. The caller releases the buffer.
  IDirect3DIndexBuffer9* MakeIndexBuffer(const void* indices, UINT bytes, D3DFORMAT format = D3DFMT_INDEX16) {
    IDirect3DIndexBuffer9* buffer = nullptr;
    EXPECT_EQ(device->CreateIndexBuffer(bytes, D3DUSAGE_WRITEONLY, format, D3DPOOL_DEFAULT, &buffer, nullptr), D3D_OK);
    if (buffer == nullptr) return nullptr;
    void* memory = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &memory, 0), D3D_OK);
    std::memcpy(memory, indices, bytes);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    return buffer;
  }

  HRESULT DrawIndexed(INT baseVertex, UINT startIndex, UINT triangles) {
    device->BeginScene();
    // The vertex range passed is 0 to 2 in every call, even where the indices name vertices 3 to
    // 5. The results the tests expect therefore rest on the indices themselves, not on this range.
    HRESULT hr = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, baseVertex, 0, 3, startIndex, triangles);
    device->EndScene();
    return hr;
  }
};

// The index values equal their positions, so the first vertex drawn is stream offset + base vertex
// + start index. Every case adds up to 3, the red triangle; a term that is dropped or counted
// twice lands elsewhere.
TEST_F(BufferTest, IndexedDrawsReachTheVerticesTheirOffsetsName) {
  // Vertices 0-2 and 6-8 lie in the corner in blue; 3-5 over the centre in red.
  ColorVertex vertices[9];
  Triangle(vertices, kBlue, false);
  Triangle(vertices + 3, kRed, true);
  Triangle(vertices + 6, kBlue, false);
  IDirect3DVertexBuffer9* vb = MakeVertexBuffer(vertices, sizeof(vertices));
  ASSERT_NE(vb, nullptr);
  const uint16_t indices16[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  const uint32_t indices32[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  struct OffsetCase {
    const char* name;
    bool wide;
    UINT streamVertices;  // the stream starts this many vertices into the buffer
    INT baseVertex;
    UINT startIndex;
  };
  // For example, 0 - 3 + 6 = 3 has a base before the buffer's start that the indices bring back
  // inside, and 1 - 1 + 3 = 3 has a negative base that the stream offset makes up for.
  const OffsetCase cases[] = {
      {"start index", false, 0, 0, 3},
      {"base vertex", false, 0, 3, 0},
      {"base vertex before the stream's start", false, 0, -3, 6},
      {"negative base vertex within the stream's offset", false, 1, -1, 3},
      {"stream offset", false, 3, 0, 0},
      {"32-bit indices", true, 0, 0, 3},
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    IDirect3DIndexBuffer9* ib = c.wide ? MakeIndexBuffer(indices32, sizeof(indices32), D3DFMT_INDEX32)
                                       : MakeIndexBuffer(indices16, sizeof(indices16));
    ASSERT_NE(ib, nullptr);
    device->SetStreamSource(0, vb, c.streamVertices * sizeof(ColorVertex), sizeof(ColorVertex));
    device->SetIndices(ib);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
    EXPECT_EQ(DrawIndexed(c.baseVertex, c.startIndex, 1), D3D_OK);
    // Red at the centre shows that the right vertices were reached; black in the corner shows that
    // no blue ones were.
    EXPECT_EQ(ReadPixel(device, 32, 32), kRed);
    EXPECT_EQ(ReadPixel(device, 1, 1), kBlack);
    device->SetIndices(nullptr);
    ib->Release();
  }
  device->SetStreamSource(0, nullptr, 0, 0);
  vb->Release();
}

// 300 indices are four whole runs of 64 and a rest of 44. The one bad index sits inside the third
// run, 128 to 191, so the draws below meet that run whole, in part before the index and in part
// after it.
TEST_F(BufferTest, TheIndexRangeCheckSeesEveryIndexAsLastUnlocked) {
  ColorVertex vertices[3];
  Triangle(vertices, kRed, true);
  IDirect3DVertexBuffer9* vb = MakeVertexBuffer(vertices, sizeof(vertices));
  std::vector<uint16_t> indices(300);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint16_t>(i % 3);
  IDirect3DIndexBuffer9* ib = MakeIndexBuffer(indices.data(), static_cast<UINT>(indices.size() * 2));
  ASSERT_NE(ib, nullptr);
  device->SetStreamSource(0, vb, 0, sizeof(ColorVertex));
  device->SetIndices(ib);
  EXPECT_EQ(DrawIndexed(0, 0, 100), D3D_OK);
  // Index 151 alone names vertex 3, past the buffer's end.
  void* memory = nullptr;
  // Only two bytes are locked, at byte 302, so the pointer is already at index 151. The check must
  // take in a change made through so small a lock.
  ASSERT_EQ(ib->Lock(151 * 2, 2, &memory, 0), D3D_OK);
  *static_cast<uint16_t*>(memory) = 3;
  ASSERT_EQ(ib->Unlock(), D3D_OK);
  EXPECT_EQ(DrawIndexed(0, 0, 100), D3DERR_INVALIDCALL);
  EXPECT_EQ(DrawIndexed(0, 150, 1), D3DERR_INVALIDCALL);
  // This draw and the next end and begin inside the run that holds the bad index. A check that
  // went by whole runs alone would refuse both, although neither reads index 151.
  EXPECT_EQ(DrawIndexed(0, 0, 50), D3D_OK);    // indices 0 - 149
  EXPECT_EQ(DrawIndexed(0, 153, 49), D3D_OK);  // indices 153 - 299
  // Putting a valid vertex back must narrow the range again: one that only ever widened would
  // still refuse the full draw.
  ASSERT_EQ(ib->Lock(151 * 2, 2, &memory, 0), D3D_OK);
  *static_cast<uint16_t*>(memory) = 2;
  ASSERT_EQ(ib->Unlock(), D3D_OK);
  EXPECT_EQ(DrawIndexed(0, 0, 100), D3D_OK);
  device->SetIndices(nullptr);
  device->SetStreamSource(0, nullptr, 0, 0);
  ib->Release();
  vb->Release();
}

TEST_F(BufferTest, TheIndexRangeCheckSeesADiscardFill) {
  // A DISCARD lock of the first run of 64 indices fills all 192 with 0xCDCD, far
  // past the three vertices; only the first run is written again.
  FillDiscardedBuffers(true);
  ColorVertex vertices[3];
  Triangle(vertices, kRed, true);
  IDirect3DVertexBuffer9* vb = MakeVertexBuffer(vertices, sizeof(vertices));
  IDirect3DIndexBuffer9* ib = nullptr;
  // Three runs of 64 indices, so the lock below covers the first run and leaves two that nobody
  // writes after the fill.
  ASSERT_EQ(device->CreateIndexBuffer(192 * 2, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                      &ib, nullptr),
            D3D_OK);
  void* memory = nullptr;
  ASSERT_EQ(ib->Lock(0, 64 * 2, &memory, D3DLOCK_DISCARD), D3D_OK);
  for (int i = 0; i < 64; ++i) static_cast<uint16_t*>(memory)[i] = static_cast<uint16_t>(i % 3);
  ASSERT_EQ(ib->Unlock(), D3D_OK);
  device->SetStreamSource(0, vb, 0, sizeof(ColorVertex));
  device->SetIndices(ib);
  // The second and third runs still hold 0xCDCD, vertex 52685, though the lock named only the
  // first 128 bytes. The check has to know about bytes outside the locked range.
  EXPECT_EQ(DrawIndexed(0, 0, 64), D3DERR_INVALIDCALL);  // all 192, whole runs each
  EXPECT_EQ(DrawIndexed(0, 0, 21), D3D_OK);              // indices 0 - 62, as written
  device->SetIndices(nullptr);
  device->SetStreamSource(0, nullptr, 0, 0);
  ib->Release();
  vb->Release();
}

TEST_F(BufferTest, NoDrawReadsALockedBuffer) {
  // Direct3D refuses both draws while the vertex buffer on stream 0 or the index
  // buffer is locked. Locked, index 5 names vertex 60000: the range of the first
  // 64 indices is the one of the last Unlock, so a draw now would read past the
  // three vertices.
  ColorVertex vertices[3];
  Triangle(vertices, kRed, true);
  IDirect3DVertexBuffer9* vb = MakeVertexBuffer(vertices, sizeof(vertices));
  // 66 indices are one whole run and two more, and 22 triangles use them all. Index 5 is in the
  // whole run, whose range was last taken at Unlock, so the range check alone would not notice the
  // value written under the lock.
  std::vector<uint16_t> indices(66);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint16_t>(i % 3);
  IDirect3DIndexBuffer9* ib = MakeIndexBuffer(indices.data(), static_cast<UINT>(indices.size() * 2));
  ASSERT_NE(vb, nullptr);
  ASSERT_NE(ib, nullptr);
  device->SetStreamSource(0, vb, 0, sizeof(ColorVertex));
  device->SetIndices(ib);
  struct LockCase {
    const char* name;
    bool indicesLocked;  // else the vertex buffer is
    bool indexed;
    const char* entry;
  };
  const LockCase cases[] = {
      {"vertex buffer, DrawPrimitive", false, false,
       "Direct3D9: (ERROR) : DrawPrimitive: the vertex buffer on stream 0 is locked\n"},
      {"vertex buffer, DrawIndexedPrimitive", false, true,
       "Direct3D9: (ERROR) : DrawIndexedPrimitive: the vertex buffer on stream 0 is locked\n"},
      {"index buffer, DrawPrimitive", true, false, "Direct3D9: (ERROR) : DrawPrimitive: the index buffer is locked\n"},
      {"index buffer, DrawIndexedPrimitive", true, true,
       "Direct3D9: (ERROR) : DrawIndexedPrimitive: the index buffer is locked\n"},
  };
  // The same draw is made twice per case, refused under the lock and accepted after it, so the
  // lock is the only difference. DrawPrimitive reads no indices, yet a locked index buffer refuses
  // it as well.
  auto draw = [&](bool indexed) {
    device->BeginScene();
    HRESULT hr = indexed ? device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 22)
                         : device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    device->EndScene();
    return hr;
  };
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears away the red triangle of the round before; otherwise the check for black after the
    // refused draw would fail.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
    void* memory = nullptr;
    if (c.indicesLocked) {
      ASSERT_EQ(ib->Lock(0, 0, &memory, 0), D3D_OK);
      static_cast<uint16_t*>(memory)[5] = 60000;
    } else {
      ASSERT_EQ(vb->Lock(0, 0, &memory, 0), D3D_OK);
    }
    {
      // The capture covers the refused draw alone, and the whole text is compared, so a second
      // entry would fail the test too.
      LogCapture log;
      EXPECT_EQ(draw(c.indexed), D3DERR_INVALIDCALL);
      EXPECT_EQ(log.Text(), c.entry);
    }
    EXPECT_EQ(ReadPixel(device, 32, 32), kBlack);
    // 5 % 3 = 2, the value the index had. It must be back before Unlock, which takes the range
    // anew; with 60000 left in, the draw below would be refused. The pointer is good only until
    // then.
    if (c.indicesLocked) static_cast<uint16_t*>(memory)[5] = 2;
    ASSERT_EQ(c.indicesLocked ? ib->Unlock() : vb->Unlock(), D3D_OK);
    EXPECT_EQ(draw(c.indexed), D3D_OK);
    EXPECT_EQ(ReadPixel(device, 32, 32), kRed);
  }
  device->SetIndices(nullptr);
  device->SetStreamSource(0, nullptr, 0, 0);
  ib->Release();
  vb->Release();
}

TEST_F(BufferTest, ChangedContentsAreDrawn) {
  // A static buffer relocked in part keeps the rest; a dynamic one discarded is
  // drawn from in a second range after the first.
  ColorVertex vertices[6];
  Triangle(vertices, kRed, true);
  Triangle(vertices + 3, kRed, false);
  for (DWORD usage : {DWORD{D3DUSAGE_WRITEONLY}, DWORD{D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY}}) {
    bool dynamic = usage & D3DUSAGE_DYNAMIC;
    SCOPED_TRACE(dynamic ? "dynamic" : "static");
    // Direct3D 9 does not allow dynamic usage in the managed pool, so the pool changes with the
    // usage.
    IDirect3DVertexBuffer9* vb =
        MakeVertexBuffer(vertices, sizeof(vertices), usage, dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED);
    ASSERT_NE(vb, nullptr);
    device->SetStreamSource(0, vb, 0, sizeof(ColorVertex));
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
    device->BeginScene();
    // Drawing once before the change matters: the later draws must then show new contents, not
    // those already used here.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    device->EndScene();
    EXPECT_EQ(ReadPixel(device, 32, 32), kRed);
    EXPECT_EQ(ReadPixel(device, 1, 1), kRed);
    void* memory = nullptr;
    if (dynamic) {
      // DISCARD gives up the old contents, so both triangles are written again. The static branch
      // locks from vertex 3 on, so its pointer is at the corner triangle and the centre one stays
      // red.
      ASSERT_EQ(vb->Lock(0, 0, &memory, D3DLOCK_DISCARD), D3D_OK);
      Triangle(static_cast<ColorVertex*>(memory), kGreen, true);
      Triangle(static_cast<ColorVertex*>(memory) + 3, kGreen, false);
    } else {
      ASSERT_EQ(vb->Lock(3 * sizeof(ColorVertex), 3 * sizeof(ColorVertex), &memory, 0), D3D_OK);
      Triangle(static_cast<ColorVertex*>(memory), kGreen, false);
    }
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    // The second range starts at vertex 3 of the same contents; the corner turns green in both
    // rounds, the centre only in the dynamic one.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 3, 1), D3D_OK);
    device->EndScene();
    EXPECT_EQ(ReadPixel(device, 32, 32), dynamic ? kGreen : kRed);
    EXPECT_EQ(ReadPixel(device, 1, 1), kGreen);
    device->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
  }
}

TEST_F(BufferTest, PretransformedVerticesFromAnyStartVertex) {
  std::vector<ScreenVertex> quads = ScreenQuad(0, 0, 8, 8, kBlue);
  std::vector<ScreenVertex> second = ScreenQuad(16, 16, 48, 48, kRed);
  quads.insert(quads.end(), second.begin(), second.end());
  IDirect3DVertexBuffer9* vb = MakeVertexBuffer(quads.data(), static_cast<UINT>(quads.size() * sizeof(ScreenVertex)),
                                                D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT);
  ASSERT_NE(vb, nullptr);
  device->SetStreamSource(0, vb, 0, sizeof(ScreenVertex));
  device->SetFVF(kScreenFvf);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0), D3D_OK);
  device->BeginScene();
  // Each quad is six vertices, so start vertex 6 skips the blue one; if the start were ignored,
  // pixel (2, 2) would be blue. The red quad covers pixels 16 to 47, its right and bottom edges at
  // 48 left out.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 2), D3D_OK);
  device->EndScene();
  EXPECT_EQ(ReadPixel(device, 16, 16), kRed);
  EXPECT_EQ(ReadPixel(device, 47, 47), kRed);
  EXPECT_EQ(ReadPixel(device, 48, 48), kBlack);
  EXPECT_EQ(ReadPixel(device, 2, 2), kBlack);
  device->SetStreamSource(0, nullptr, 0, 0);
  vb->Release();
}

TEST_F(BufferTest, ABufferWithoutMemoryFailsItsCreation) {
  // Direct3D tells video memory (the default pool) from system memory.
  struct MemoryCase {
    const char* name;
    bool indices;
    D3DPOOL pool;
    UINT length;
    size_t failing;  // the bytes of the allocation that fails
    HRESULT expected;
  };
  // The last case leaves the buffer's own 128128 bytes alone and fails the 8008 bytes of its index
  // ranges, so the creation stops with one allocation already made.
  const MemoryCase cases[] = {
      {"vertices, default pool", false, D3DPOOL_DEFAULT, 123456, 123456, D3DERR_OUTOFVIDEOMEMORY},
      {"vertices, managed pool", false, D3DPOOL_MANAGED, 123456, 123456, E_OUTOFMEMORY},
      {"indices, default pool", true, D3DPOOL_DEFAULT, 123456, 123456, D3DERR_OUTOFVIDEOMEMORY},
      {"indices, managed pool", true, D3DPOOL_MANAGED, 123456, 123456, E_OUTOFMEMORY},
      // 1001 runs of 64 indices, eight bytes each.
      {"index ranges", true, D3DPOOL_DEFAULT, 2 * 64 * 1001, 8 * 1001, D3DERR_OUTOFVIDEOMEMORY},
  };
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed creation must give back any reference it took on the device, so the count is
    // compared with the one before.
    const ULONG references = GetRefCount(device);
    FailAllocationOfSize(c.failing);
    HRESULT hr = E_FAIL;
    if (c.indices) {
      // Starts as a pointer that is not NULL, so the check below proves that the failed call
      // itself wrote NULL. It is never followed.
      IDirect3DIndexBuffer9* ib = reinterpret_cast<IDirect3DIndexBuffer9*>(1);
      hr = device->CreateIndexBuffer(c.length, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, c.pool, &ib, nullptr);
      EXPECT_EQ(ib, nullptr);
    } else {
      IDirect3DVertexBuffer9* vb = reinterpret_cast<IDirect3DVertexBuffer9*>(1);
      hr = device->CreateVertexBuffer(c.length, D3DUSAGE_WRITEONLY, 0, c.pool, &vb, nullptr);
      EXPECT_EQ(vb, nullptr);
    }
    FailAllocationOfSize(0);
    EXPECT_EQ(hr, c.expected);
    EXPECT_EQ(GetRefCount(device), references);
    EXPECT_EQ(GetLiveResourceCount(device), 0u);
  }
}

}  // namespace
