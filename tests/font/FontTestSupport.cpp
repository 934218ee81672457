/*
 * Puts a font on the offscreen device for each test and reads back what it drew. SetUp makes the
 * font through MakeFont and adds it to the graphics manager. RenderAndRead then draws it inside a
 * scene with the call log on, checks the logged draw and copies the vertices from the buffer still
 * bound to stream 0. CountCalls reads the same log, which RenderAndRead clears on each run.
 */
#include "FontTestSupport.h"

#include <cstdlib>

std::string SampleFontTexture() {
  const char* dir = std::getenv("TS_DATA_DIR");
  return std::string(dir ? dir : TS_BUILD_DIR "/data") + "/lucida_console_512.tga";
}

template <class Vertex>
std::vector<Vertex> StreamVertices(IDirect3DDevice9* device, unsigned count) {
  UINT stride = 0;
  IDirect3DVertexBuffer9* buffer = d3d9test::GetStreamSource(device, 0, &stride);
  EXPECT_NE(buffer, nullptr);
  EXPECT_EQ(stride, sizeof(Vertex));
  std::vector<Vertex> vertices(count);
  void* data = nullptr;
  // The expectations above let the test run on, so a missing buffer must be caught here; it gives
  // an empty vector.
  if (buffer == nullptr || FAILED(buffer->Lock(0, count * sizeof(Vertex), &data, 0))) return {};
  const Vertex* source = static_cast<const Vertex*>(data);
  vertices.assign(source, source + count);
  buffer->Unlock();
  return vertices;
}
// The template bodies are in this source file, so a vertex type without an instantiation here
// would not link.
template std::vector<FontVertex2D> StreamVertices<FontVertex2D>(IDirect3DDevice9*, unsigned);
template std::vector<FontVertex3D> StreamVertices<FontVertex3D>(IDirect3DDevice9*, unsigned);

void FontTest::SetUp() {
  ASSERT_NO_FATAL_FAILURE(OffscreenGraphicsTest::SetUp());
  IObject* object = nullptr;
  ASSERT_EQ(MakeFont(graphics, "font", SampleFontTexture().c_str(), &object), S_OK) << log.Text();
  font = static_cast<Font*>(object);
  ASSERT_EQ(graphics->AddGeometry(font), S_OK);
  log.Clear();
}

void FontTest::TearDown() {
  // Null when SetUp stopped before the font was made.
  if (font) font->Release();
  OffscreenGraphicsTest::TearDown();
}

HRESULT FontTest::MakeFont(IGraphics* manager, const String& type, const String& path, IObject** out) {
  manager->AddRef();
  const HRESULT hr = CreateFont(type, path, manager, out);
  if (FAILED(hr)) manager->Release();
  return hr;
}

template <class Vertex>
std::vector<Vertex> FontTest::RenderAndRead(unsigned count) {
  d3d9test::ClearCallLog();
  d3d9test::EnableCallLog(true);
  EXPECT_EQ(Device()->BeginScene(), S_OK);
  EXPECT_EQ(font->Render(), S_OK) << log.Text();
  Device()->EndScene();
  d3d9test::EnableCallLog(false);
  unsigned draws = 0;
  for (const d3d9test::CallRecord& record : d3d9test::GetCallLog()) {
    if (record.call != d3d9test::Call::DrawPrimitive) continue;
    ++draws;
    // Two glyph quads are 12 vertices, so the call must ask for 4 triangles.
    EXPECT_EQ(record.args, (std::vector<uint64_t>{D3DPT_TRIANGLELIST, 0, count / 3}));
  }
  EXPECT_EQ(draws, 1u);
  return StreamVertices<Vertex>(Device(), count);
}
template std::vector<FontVertex2D> FontTest::RenderAndRead<FontVertex2D>(unsigned);
template std::vector<FontVertex3D> FontTest::RenderAndRead<FontVertex3D>(unsigned);

unsigned FontTest::CountCalls(d3d9test::Call call) {
  unsigned count = 0;
  for (const d3d9test::CallRecord& record : d3d9test::GetCallLog()) count += record.call == call;
  return count;
}
