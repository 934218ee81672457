// The font's passes on a device: the vertices they write, the states they
// leave, their capacity and their failures.
#include <algorithm>
#include <string>

#include "FontTestSupport.h"
#include "QuadBox.h"
#include "platform/d3dx/D3DXMath.h"
#include "support/AllocationCounter.h"

namespace {

// Queues texts through UpdateAndRender(), lets Render() draw them, then reads the vertices back
// and compares them with boxes, texture corners and colours worked out by hand. Queuing draws
// nothing by itself: Render() makes a screen pass and then a world pass, and both queues are empty
// afterwards, whether the passes succeed or fail. Other tests count device calls, allocations and
// log entries to fix the capacity of 3840 vertices, the reuse of queue storage and the device
// validation that happens once per process. Faults and the call log are switched on around the
// calls being measured.
constexpr const char kTooMany[] = "Msg : 'Too many chars for the VB'";

// The u suffix on size and position selects the pixel overload; float arguments select the one in
// screen fractions, and plain int literals would be ambiguous between the two.
TEST_F(FontTest, TwoGlyphsAreDrawnInTheirCellsAfterASeedQuad) {
  ASSERT_EQ(font->UpdateAndRender("AB", 0xFFFF0000, 0, 16u, 10u, 20u, 1.0f, 0.0f), S_OK);
  const std::vector<FontVertex2D> vertices = RenderAndRead<FontVertex2D>(18);
  // A fatal check, because the lines below index the vector and a short read would run past its
  // end.
  ASSERT_EQ(vertices.size(), 18u);
  ExpectBox(QuadBounds(vertices, 0), -6, 20, 10, 36);
  ExpectBox(QuadBounds(vertices, 1), 10, 20, 26, 36);
  ExpectBox(QuadBounds(vertices, 2), 26, 20, 42, 36);
  // "A" top-left and "B" bottom-right texture corners: cells (1, 4) and (2, 4).
  EXPECT_FLOAT_EQ(vertices[6].u, 0.0625f);
  EXPECT_FLOAT_EQ(vertices[6].v, 0.25f);
  // Index 16 is quad 2, corner 4, the bottom-right of "B". The glyph samples 0.0425 of its 0.0625
  // wide texture cell but the full cell height.
  EXPECT_FLOAT_EQ(vertices[16].u, 0.125f + 0.0425f);
  EXPECT_FLOAT_EQ(vertices[16].v, 0.3125f);
  for (unsigned i = 0; i < 18; ++i) {
    // The first six vertices are the seed quad, which keeps the transparent seed colour whatever
    // colour the text asks for.
    EXPECT_EQ(vertices[i].diffuse, i < 6 ? kSeedColour : 0xFFFF0000u) << i;
    EXPECT_EQ(vertices[i].z, 1.0f) << i;
    EXPECT_EQ(vertices[i].rhw, 1.0f) << i;
  }
  EXPECT_EQ(font->GetQueued2DCount(), 0u);
}

// The line feed yields no glyph but opens a new line with its own seed quad: seed, "A", seed, "B"
// make 4 quads, 24 vertices. The second line starts at 20 + 1.1 * 16 = 37.6.
TEST_F(FontTest, ALineFeedMovesDownOnePointOneCells) {
  ASSERT_EQ(font->UpdateAndRender("A\nB", 0xFFFF0000, 0, 16u, 10u, 20u, 1.0f, 0.0f), S_OK);
  const std::vector<FontVertex2D> vertices = RenderAndRead<FontVertex2D>(24);
  ASSERT_EQ(vertices.size(), 24u);
  ExpectBox(QuadBounds(vertices, 2), -6, 37.6f, 10, 53.6f);
  ExpectBox(QuadBounds(vertices, 3), 10, 37.6f, 26, 53.6f);
}

// 0.45 as a float lies just below 0.45, so x truncates to 287.
TEST_F(FontTest, RelativeUnitsScaleWithTheScreenMode) {
  // The expected box fits a 640 by 480 mode. Size follows the height, 0.1 * 480 = 48, where the
  // width would give 64; y is just under 0.45 * 480 = 216 and truncates to 215. The products must
  // be held wider than float before truncation, since rounding them to float first gives exactly
  // 288 and 216.
  ASSERT_EQ(font->UpdateAndRender("A", 0xFFFF0000, 0, 0.1f, 0.45f, 0.45f, 1.0f, 0.0f), S_OK);
  const std::vector<FontVertex2D> vertices = RenderAndRead<FontVertex2D>(12);
  ASSERT_EQ(vertices.size(), 12u);
  ExpectBox(QuadBounds(vertices, 1), 287, 215, 287 + 48, 215 + 48);
}

TEST_F(FontTest, TextsAreDrawnInTheOrderQueued) {
  ASSERT_EQ(font->UpdateAndRender("A", 0xFF000001, 0, 16u, 0u, 0u, 1.0f, 0.0f), S_OK);
  ASSERT_EQ(font->UpdateAndRender("BC", 0xFF000002, 0, 16u, 0u, 0u, 1.0f, 0.0f), S_OK);
  ASSERT_EQ(font->UpdateAndRender("D", 0xFF000003, 0, 16u, 0u, 0u, 1.0f, 0.0f), S_OK);
  const std::vector<FontVertex2D> vertices = RenderAndRead<FontVertex2D>(12 + 18 + 12);
  ASSERT_EQ(vertices.size(), 42u);
  // The first glyph of a text sits 6 vertices after its start, behind the seed quad. The texts
  // start at 0, 12 and 30, so their colours show at 6, 18 and 36.
  EXPECT_EQ(vertices[6].diffuse, 0xFF000001u);
  EXPECT_EQ(vertices[18].diffuse, 0xFF000002u);
  EXPECT_EQ(vertices[36].diffuse, 0xFF000003u);
  EXPECT_EQ(font->GetQueued2DCount(), 0u);
}

TEST_F(FontTest, WorldTextIsDrawnWithTheIdentityWorldMatrix) {
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 5, 6, 7);
  // A world matrix other than identity is set first, so the check at the end proves that Render()
  // replaces it rather than finding identity there already.
  Device()->SetTransform(D3DTS_WORLD, &moved);
  ASSERT_EQ(font->UpdateAndRender("A", 0xFF00FF00, 0, 2.0f, D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(0, 0, 4),
                                  D3DXVECTOR3(0, -3, 0)),
            S_OK);
  const std::vector<FontVertex3D> vertices = RenderAndRead<FontVertex3D>(12);
  ASSERT_EQ(vertices.size(), 12u);
  // "A": top-left at the position, two units along +z, two units down.
  EXPECT_FLOAT_EQ(vertices[6].x, 1);
  EXPECT_FLOAT_EQ(vertices[6].y, 2);
  EXPECT_FLOAT_EQ(vertices[6].z, 3);
  // Index 10 is the bottom-right corner of "A". Direction and down have lengths 4 and 3 but give
  // only the orientation; the size 2 sets the extent, so z goes from 3 to 5 and y from 2 to 0.
  EXPECT_FLOAT_EQ(vertices[10].y, 0);
  EXPECT_FLOAT_EQ(vertices[10].z, 5);
  EXPECT_EQ(vertices[6].diffuse, 0xFF00FF00u);
  EXPECT_EQ(vertices[0].diffuse, kSeedColour);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  EXPECT_EQ(D3DXMATRIX(d3d9test::GetTransform(Device(), D3DTS_WORLD)), identity);
  EXPECT_EQ(font->GetQueued3DCount(), 0u);
}

TEST_F(FontTest, RenderLeavesItsStatesBehindAlsoWithNothingQueued) {
  d3d9test::EnableCallLog(true);
  EXPECT_EQ(font->Render(), S_OK);
  d3d9test::EnableCallLog(false);
  // With both queues empty the passes must touch neither the vertex buffers nor the draw call, yet
  // the states below are still set.
  EXPECT_EQ(CountCalls(d3d9test::Call::VertexBufferLock), 0u);
  EXPECT_EQ(CountCalls(d3d9test::Call::DrawPrimitive), 0u);

  const struct {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } states[] = {{D3DRS_ZENABLE, D3DZB_TRUE},         {D3DRS_LIGHTING, TRUE},
                {D3DRS_ALPHABLENDENABLE, FALSE},     {D3DRS_CULLMODE, D3DCULL_NONE},
                {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}};
  // Blending is left off while its factors stay at source alpha and inverse source alpha, so code
  // that draws after the font and relies on other values has to set them itself.
  for (const auto& s : states) EXPECT_EQ(d3d9test::GetRenderState(Device(), s.state), s.value) << s.state;
  const struct {
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
  } stages[] = {{D3DTSS_COLOROP, D3DTOP_MODULATE}, {D3DTSS_COLORARG1, D3DTA_TEXTURE},
                {D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
                {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}};
  for (const auto& s : stages) EXPECT_EQ(d3d9test::GetTextureStageState(Device(), 0, s.type), s.value) << s.type;
  EXPECT_NE(d3d9test::GetTexture(Device(), 0), nullptr);
}

// The queues keep their entries from frame to frame: queueing the sample's
// texts again allocates nothing, and a frame of fewer, shorter texts draws
// those alone.
TEST_F(FontTest, LaterFramesReuseTheQueuesAndDrawOnlyTheirOwnTexts) {
  // Built before the counted region, so that constructing the arguments does not show up as an
  // allocation of the queues.
  const String help("Press 'F1' for the help"), mark("x"), rate("FPS=0.00"), light("O");
  auto queueFrame = [&] {
    const std::size_t before = AllocationCount();
    EXPECT_EQ(font->UpdateAndRender(help, 0xFFFFFFFF, 0, 16u, 5u, 25u, 1.0f, 0.0f), S_OK);
    EXPECT_EQ(font->UpdateAndRender(mark, 0x55FFFF00, 0x77FFDDFF, 0.1f, 0.45f, 0.45f, 1.0f, 0.0f), S_OK);
    EXPECT_EQ(font->UpdateAndRender(rate, 0xFFFFFF00, 0x77000000, 20u, 0u, 0u, 1.0f, 0.0f), S_OK);
    EXPECT_EQ(font->UpdateAndRender(light, 0xFFFFFFFF, 0, 20.0f, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0),
                                    D3DXVECTOR3(0, -1, 0)),
              S_OK);
    return AllocationCount() - before;
  };
  auto render = [&] {
    ASSERT_EQ(Device()->BeginScene(), S_OK);
    EXPECT_EQ(font->Render(), S_OK) << log.Text();
    Device()->EndScene();
  };
  // The first frame has to allocate, which also proves that the counter notices the queues'
  // storage; without this the zero below could pass for the wrong reason.
  EXPECT_GT(queueFrame(), 0u);
  render();
  EXPECT_EQ(queueFrame(), 0u);
  render();

  ASSERT_EQ(font->UpdateAndRender("AB", 0xFFFF0000, 0, 16u, 10u, 20u, 1.0f, 0.0f), S_OK);
  EXPECT_EQ(font->GetQueued2DCount(), 1u);
  EXPECT_EQ(font->GetQueued3DCount(), 0u);
  const std::vector<FontVertex2D> vertices = RenderAndRead<FontVertex2D>(18);
  ASSERT_EQ(vertices.size(), 18u);
  ExpectBox(QuadBounds(vertices, 1), 10, 20, 26, 36);
  ExpectBox(QuadBounds(vertices, 2), 26, 20, 42, 36);
  // "AB" reuses the slot that held the help text, whose second glyph is "r". "B" (66) and "r"
  // (114) share column 2, so u could not tell them apart; v can, as row 4 ends at 0.3125 and row 7
  // at 0.5.
  EXPECT_FLOAT_EQ(vertices[16].v, 0.3125f);  // "B", not the help text's "r"
}

// The device is validated once per process, by the first font that renders;
// a failed validation or a pass count other than 1 is worth an entry and
// nothing more. Each case runs in a process of its own, since the flag is
// process-wide.
struct ValidationCase {
  const char* name;
  // The pass count the test device reports. It is not seen when the call fails: that row has 1
  // here, yet its warning speaks of 0 passes.
  DWORD passes;
  bool fails;
  const char* warning;  // NULL: none
};

// Runs the fixture by hand inside the child process, where only the exit code reaches the parent.
// The outcome is therefore gathered in a bool instead of being left to test assertions.
struct ValidationScenario : FontTest {
  void TestBody() override {}
  bool Run(const ValidationCase& c) {
    SetUp();
    if (font == nullptr) return false;
    d3d9test::SetValidatePasses(c.passes);
    if (c.fails) d3d9test::FailCall(d3d9test::Call::ValidateDevice, E_FAIL);
    d3d9test::EnableCallLog(true);
    bool ok = font->UpdateAndRender("A", 0xFFFFFFFF, 0, 16u, 0u, 0u, 1.0f, 0.0f) == S_OK;
    Device()->BeginScene();
    // The second Render() finds an empty queue, so the counts below expect one draw, and one
    // validation because the process-wide flag is set by then.
    ok = ok && font->Render() == S_OK && font->Render() == S_OK;
    Device()->EndScene();
    ok = ok && CountCalls(d3d9test::Call::ValidateDevice) == 1 && CountCalls(d3d9test::Call::DrawPrimitive) == 1;
    ok = ok && log.Count("Msg : 'IDirect3DDevice9::ValidateDevice() failed'") == (c.fails ? 1 : 0);
    ok = ok && log.Count("Warning : ") == (c.warning ? 1 : 0);
    if (c.warning) ok = ok && log.Count(c.warning) == 1;
    TearDown();
    return ok;
  }
};

TEST(FontValidationDeathTest, TheFirstRenderValidatesOnceAndRendersWhateverTheAnswer) {
  // This style starts the test program afresh for the child instead of only forking, so the
  // validation flag is unset at the start of each case even if this process has already rendered.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ValidationCase cases[] = {
      {"one pass", 1, false, nullptr},
      {"two passes", 2, false, "Warning : \"This device seem to require 2 passes for this model's rendering\""},
      {"failed", 1, true, "Warning : \"This device seem to require 0 passes for this model's rendering\""},
  };
  for (const ValidationCase& c : cases) {
    EXPECT_EXIT(std::_Exit(ValidationScenario().Run(c) ? 0 : 1), testing::ExitedWithCode(0), "") << c.name;
  }
}

TEST_F(FontTest, TextsOf640QuadsFitAPassAndOneByteMoreFails) {
  // 629 characters and a seed make 630 quads; the nine digits and their seed add 10. That is 640
  // quads of 6 vertices, exactly 3840.
  const std::string text(639 - 10, 'x');
  ASSERT_EQ(font->UpdateAndRender(text.c_str(), 0xFFFFFFFF, 0, 4u, 0u, 0u, 1.0f, 0.0f), S_OK);
  ASSERT_EQ(font->UpdateAndRender("123456789", 0xFFFFFFFF, 0, 4u, 0u, 0u, 1.0f, 0.0f), S_OK);
  EXPECT_EQ(RenderAndRead<FontVertex2D>(3840).size(), 3840u);

  for (bool world : {false, true}) {
    log.Clear();
    // 640 characters plus the seed are 641 quads, or 3846 vertices, one quad over the capacity.
    const std::string tooLong(640, 'x');
    if (world) {
      ASSERT_EQ(font->UpdateAndRender(tooLong.c_str(), 0, 0, 1.0f, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0),
                                      D3DXVECTOR3(0, -1, 0)),
                S_OK);
    } else {
      ASSERT_EQ(font->UpdateAndRender(tooLong.c_str(), 0, 0, 4u, 0u, 0u, 1.0f, 0.0f), S_OK);
    }
    d3d9test::ClearCallLog();
    d3d9test::EnableCallLog(true);
    EXPECT_EQ(font->Render(), TSE_SUBFUNCTION) << world;
    d3d9test::EnableCallLog(false);
    EXPECT_EQ(
        log.Count(std::string("[Font::Render()] Error : \"Called function return E_FAIL (0x80004005), ") + kTooMany), 1)
        << world;
    // The size is checked before the buffer is locked, so a text that does not fit leaves no
    // partial write and no draw behind.
    EXPECT_EQ(CountCalls(d3d9test::Call::VertexBufferLock), 0u) << world;
    EXPECT_EQ(CountCalls(d3d9test::Call::DrawPrimitive), 0u) << world;
  }
}

// A pass that fails drops its texts (and a failed screen pass the world
// texts too): nothing piles up, and the next frame draws only its own texts.
TEST_F(FontTest, AFailedPassEmptiesTheQueuesItDidNotDraw) {
  const struct {
    const char* name;
    // An overflow needs no injected fault, so the call named in that row goes unused.
    bool overflow;  // else the call fails
    d3d9test::Call call;
    const char* message;
  } faults[] = {
      {"too many", true, d3d9test::Call::VertexBufferLock, kTooMany},
      {"lock", false, d3d9test::Call::VertexBufferLock, kTooMany},
      {"stream", false, d3d9test::Call::SetStreamSource, "Msg : '-'"},
      {"draw", false, d3d9test::Call::DrawPrimitive, "Msg : 'IDirect3DDevice9::DrawPrimitive() failed'"},
  };
  const std::string tooLong(640, 'x');
  for (const auto& fault : faults) {
    log.Clear();
    ASSERT_EQ(font->UpdateAndRender(fault.overflow ? tooLong.c_str() : "AB", 0, 0, 16u, 0u, 0u, 1.0f, 0.0f), S_OK);
    // A world text waits behind the failing screen pass, to show that it is dropped as well rather
    // than kept for the next frame.
    ASSERT_EQ(font->UpdateAndRender("C", 0, 0, 1.0f, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, -1, 0)),
              S_OK);
    if (!fault.overflow) d3d9test::FailCall(fault.call, D3DERR_INVALIDCALL);
    Device()->BeginScene();
    EXPECT_EQ(font->Render(), TSE_SUBFUNCTION) << fault.name;
    Device()->EndScene();
    // Lifts the injected fault; otherwise the healthy frame below would fail too.
    d3d9test::ResetTestControl();
    EXPECT_TRUE(log.Contains(fault.message)) << fault.name << log.Text();
    EXPECT_EQ(font->GetQueued2DCount(), 0u) << fault.name;
    EXPECT_EQ(font->GetQueued3DCount(), 0u) << fault.name;

    ASSERT_EQ(font->UpdateAndRender("D", 0xFF0000FF, 0, 16u, 0u, 0u, 1.0f, 0.0f), S_OK);
    // Exactly 12 vertices, one seed and "D", show that nothing of the failed frame is drawn again.
    const std::vector<FontVertex2D> vertices = RenderAndRead<FontVertex2D>(12);
    ASSERT_EQ(vertices.size(), 12u) << fault.name;
    EXPECT_EQ(vertices[6].diffuse, 0xFF0000FFu) << fault.name;
  }
}

TEST_F(FontTest, AFailedWorldPassEmptiesItsQueue) {
  ASSERT_EQ(font->UpdateAndRender("C", 0, 0, 1.0f, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, -1, 0)),
            S_OK);
  d3d9test::FailCall(d3d9test::Call::DrawPrimitive, D3DERR_INVALIDCALL);
  Device()->BeginScene();
  EXPECT_EQ(font->Render(), TSE_SUBFUNCTION);
  Device()->EndScene();
  d3d9test::ResetTestControl();
  EXPECT_EQ(font->GetQueued3DCount(), 0u);
  d3d9test::EnableCallLog(true);
  // Succeeds without a draw because the failed pass has already emptied the queue; a text left
  // there would be drawn now and counted below.
  EXPECT_EQ(font->Render(), S_OK);
  d3d9test::EnableCallLog(false);
  EXPECT_EQ(CountCalls(d3d9test::Call::DrawPrimitive), 0u);
}

}  // namespace
