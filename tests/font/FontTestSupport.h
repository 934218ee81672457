// A font on a real device: an offscreen window, a graphics manager with its
// screen mode set (640 x 480) and a font made from the sample's glyph texture.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ICore.h"
#include "font/Font.h"
#include "font/FontQuads.h"
#include "graphics/IGraphics.h"
#include "platform/d3d9/D3D9TestControl.h"
#include "platform/d3d9/Direct3D9.h"
#include "support/LogCapture.h"
#include "support/OffscreenGraphicsTest.h"

// The path of the glyph texture that the build renders.
std::string SampleFontTexture();

// The vertices of the buffer bound to stream 0 (the last pass that drew).
template <class Vertex>
std::vector<Vertex> StreamVertices(IDirect3DDevice9* device, unsigned count);

class FontTest : public OffscreenGraphicsTest {
 protected:
  FontTest() : OffscreenGraphicsTest("FontTest") {}
  void SetUp() override;
  void TearDown() override;

  // CreateFont as the core's factory calls it: with a graphics reference taken for the font.
  HRESULT MakeFont(IGraphics* manager, const String& type, const String& path, IObject** out);
  // Renders the font inside a scene and reads back the count vertices of the
  // pass that drew last, checking that it drew them with one call.
  template <class Vertex>
  std::vector<Vertex> RenderAndRead(unsigned count);
  // Calls of the device made while the call log was on.
  unsigned CountCalls(d3d9test::Call call);

  Font* font = nullptr;
};
