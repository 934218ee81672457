// What the device asks of the OpenGL driver: the capability check at creation,
// the CPU decode of DXT textures without S3TC, and the OpenGL error check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "platform/d3d9/DxtDecoder.h"
#include "platform/d3d9/GlFunctions.h"
#include "support/LogCapture.h"

using d3d9test::ReadPixel;

namespace {

// Checks run at two depths. Plain tests hand strings or bytes straight to CheckGlCapabilities and
// DecodeDxtLevel and compare exact results, while the fixture tests go through a real device and
// read back its log, pixels or collected errors. The d3d9test controls are shared by the cases of
// a loop and shape what the driver appears to offer, so the creation and texture loops reset them
// first, then limit or hide, and only then create a device.
const char kAllRequired[] = "GL_ARB_framebuffer_object GL_ARB_depth_clamp GL_ARB_vertex_array_bgra";

TEST(GlCapabilitiesTest, VersionAndExtensionsDecide) {
  struct Case {
    const char* name;
    const char* version;
    const char* extensions;
    // Empty means the driver is accepted; otherwise the exact name of the requirement reported.
    const char* missing;
    bool s3tc;
  };
  // Version and extension list work together: 3.0 makes up for absent framebuffer objects, 3.1
  // still needs depth clamp from the list, and 3.2 passes with an empty list. A null version is
  // reported as ''.
  const Case cases[] = {
      {"all there", "2.1 Mesa 22.3.6", kAllRequired, "", false},
      {"S3TC is optional", "2.1",
       "GL_ARB_framebuffer_object GL_ARB_depth_clamp GL_ARB_vertex_array_bgra "
       "GL_EXT_texture_compression_s3tc",
       "", true},
      {"a core version has them all", "3.2 (Core Profile)", "", "", false},
      {"too old", "2.0 Mesa", kAllRequired, "OpenGL 2.1 (the driver gives '2.0 Mesa')", false},
      {"no version", nullptr, kAllRequired, "OpenGL 2.1 (the driver gives '')", false},
      {"framebuffer objects", "2.1", "GL_ARB_depth_clamp GL_ARB_vertex_array_bgra", "GL_ARB_framebuffer_object", false},
      {"framebuffer objects are core in 3.0", "3.0", "GL_ARB_depth_clamp GL_ARB_vertex_array_bgra", "", false},
      {"depth clamp", "3.1", "GL_ARB_framebuffer_object GL_ARB_vertex_array_bgra", "GL_ARB_depth_clamp", false},
      {"a longer name is another extension", "2.1",
       "GL_ARB_framebuffer_object GL_ARB_depth_clamp_separate GL_ARB_vertex_array_bgra", "GL_ARB_depth_clamp", false},
      {"BGRA arrays", "2.1", "GL_ARB_framebuffer_object GL_ARB_depth_clamp", "GL_ARB_vertex_array_bgra", false},
      {"BGRA arrays under the EXT name", "2.1", "GL_EXT_vertex_array_bgra GL_ARB_framebuffer_object GL_ARB_depth_clamp",
       "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlCapabilities capabilities = CheckGlCapabilities(c.version, c.extensions);
    EXPECT_EQ(capabilities.missing, c.missing);
    if (capabilities.missing.empty()) {
      EXPECT_EQ(capabilities.s3tc, c.s3tc);
    }
  }
}

// The fixture already owns a device, so TryDevice makes a second one beside it and hands back the
// HRESULT for the test to judge.
class GlDriverTest : public DeviceFixture {
 protected:
  HRESULT TryDevice(IDirect3DDevice9** out) {
    D3DPRESENT_PARAMETERS parameters = SmallPresentParameters(true);
    return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                             &parameters, out);
  }
};

TEST_F(GlDriverTest, ADriverWithoutARequirementMakesNoDevice) {
  struct Case {
    const char* name;
    int major, minor;
    std::vector<std::string> hidden;
    const char* entry;  // empty: the device is made
  };
  // Either BGRA name satisfies the check, so both must be hidden to make it fail; the message then
  // gives the ARB name.
  const Case cases[] = {
      {"OpenGL 2.1 with the extensions", 2, 1, {}, ""},
      {"S3TC is optional", 2, 1, {"GL_EXT_texture_compression_s3tc"}, ""},
      {"OpenGL 2.0", 2, 0, {}, "the OpenGL driver lacks OpenGL 2.1 (the driver gives '2.0')"},
      {"framebuffer objects", 2, 1, {"GL_ARB_framebuffer_object"}, "the OpenGL driver lacks GL_ARB_framebuffer_object"},
      {"depth clamp", 2, 1, {"GL_ARB_depth_clamp"}, "the OpenGL driver lacks GL_ARB_depth_clamp"},
      {"BGRA colour arrays",
       2,
       1,
       {"GL_ARB_vertex_array_bgra", "GL_EXT_vertex_array_bgra"},
       "the OpenGL driver lacks GL_ARB_vertex_array_bgra"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the reset, hidden names would pile up: the depth clamp row would still lack
    // framebuffer objects from the row before.
    d3d9test::ResetTestControl();
    d3d9test::LimitGlVersion(c.major, c.minor);
    for (const std::string& name : c.hidden) d3d9test::HideGlExtension(name);
    // Capture starts just before the creation, so the text compared below belongs to this attempt
    // alone.
    LogCapture log;
    IDirect3DDevice9* other = nullptr;
    HRESULT hr = TryDevice(&other);
    if (c.entry[0] == '\0') {
      EXPECT_EQ(hr, D3D_OK);
      EXPECT_EQ(log.Text(), "");
      if (other != nullptr) {
        // A count of 0 shows that the caller held the sole reference and nothing else keeps the
        // device alive.
        EXPECT_EQ(other->Release(), 0u);
      }
    } else {
      EXPECT_EQ(hr, D3DERR_NOTAVAILABLE);
      EXPECT_EQ(other, nullptr);
      EXPECT_EQ(log.Text(), std::string("Direct3D9: (ERROR) : CreateDevice: ") + c.entry + "\n");
    }
  }
  // Counted after the loop, this also shows that refused creations left no half-made device
  // behind.
  EXPECT_EQ(d3d9test::GetLiveDeviceCount(), 1u);  // the fixture's own
}

TEST_F(GlDriverTest, WithoutS3tcDxtTexturesAreDecodedForTheDriver) {
  // 4x4 levels, every texel from index 0 of the colour block: pure red (RGB565 0xF800).
  const std::vector<BYTE> dxt1 = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
  // DXT3: every alpha nibble 8 (0x88 of 255).
  const std::vector<BYTE> dxt3 = {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
  // DXT5: alpha endpoints 0x80 / 0x80.
  const std::vector<BYTE> dxt5 = {0x80, 0x80, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
  struct Case {
    const char* name;
    D3DFORMAT format;
    const std::vector<BYTE>& block;
    D3DCOLOR expected;
  };
  const Case cases[] = {{"DXT1", D3DFMT_DXT1, dxt1, 0xFFFF0000},
                        {"DXT3", D3DFMT_DXT3, dxt3, 0x88FF0000},
                        {"DXT5", D3DFMT_DXT5, dxt5, 0x80FF0000}};
  // The first pass expects compressed storage, so it needs a driver that offers S3TC. Both passes
  // must give the same pixels.
  for (bool s3tc : {true, false}) {
    d3d9test::ResetTestControl();
    if (!s3tc) d3d9test::HideGlExtension("GL_EXT_texture_compression_s3tc");
    // The extension has to be hidden before this call, because capabilities are checked at
    // creation. The back buffer needs an alpha channel, or the 0x88 and 0x80 alphas could not be
    // read back.
    Recreate(SmallPresentParameters(true, D3DFMT_A8R8G8B8));
    // Render states go with the old device, so each pass sets this again.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (s3tc ? " with S3TC" : " without S3TC"));
      IDirect3DTexture9* texture = MakeTextureFromBytes(4, 4, c.format, c.block);
      ASSERT_NE(texture, nullptr);
      EXPECT_EQ(d3d9test::IsStoredCompressed(device, texture), s3tc);
      device->SetTexture(0, texture);
      ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
      ASSERT_EQ(Draw(ScreenQuad(0, 0, 64, 64, 0xFFFFFFFF), kScreenFvf), D3D_OK);
      EXPECT_TRUE(ColorNear(c.expected, ReadPixel(device, 32, 32), 2));
      // The device holds a reference to a bound texture; unbinding first lets the Release below
      // drop the last one.
      device->SetTexture(0, nullptr);
      texture->Release();
    }
  }
}

// Texels as A8R8G8B8 values from the decoder's bytes B, G, R, A.
std::vector<D3DCOLOR> Colours(const std::vector<BYTE>& bytes) {
  // The byte count must be a multiple of four, since the copy below uses the full count. On a
  // little-endian machine the bytes 00 00 FF FF become 0xFFFF0000, opaque red.
  std::vector<D3DCOLOR> colours(bytes.size() / 4);
  std::memcpy(colours.data(), bytes.data(), bytes.size());
  return colours;
}

TEST(DxtDecoderTest, BlocksDecodeAsS3tcSays) {
  // Endpoints red (0xF800) and blue (0x001F); the indices of each row are 0, 1, 2, 3.
  const BYTE colours[] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
  // This order selects the three-colour mode: index 2 is the midpoint, 255 / 2 rounded to 0x80 in
  // red and blue, and index 3 is transparent black.
  const BYTE swapped[] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};  // first endpoint below the second
  struct Case {
    const char* name;
    D3DFORMAT format;
    std::vector<BYTE> block;
    std::vector<D3DCOLOR> row;  // every row of the block is the same
  };
  // Each block is eight bytes of alpha followed by eight of colour. DXT3 stores the left texel in
  // the low nibble, so 0x50, 0xFA reads 0, 5, A, F, and a nibble widens by 17: 5 becomes 0x55.
  std::vector<BYTE> dxt3(16), dxt5(16), dxt5Six(16);
  // DXT3 alphas by column: 0x0, 0x5, 0xA, 0xF.
  for (int row = 0; row < 4; ++row) dxt3[row * 2] = 0x50, dxt3[row * 2 + 1] = 0xFA;
  // DXT5, the indices of each row 0, 1, 6, 7: endpoints 255 and 0 give an eight-step ramp,
  // endpoints 0 and 255 six steps with 0 and 255 at indices 6 and 7.
  const uint64_t rowIndices = 0 | 1 << 3 | 6 << 6 | 7 << 9;
  uint64_t bits = 0;
  // Four texels of three bits make 12 bits a row, 48 for the block.
  for (int row = 0; row < 4; ++row) bits |= rowIndices << (12 * row);
  // The index bits go low byte first after the two endpoints, giving 88 8F F8 88 8F F8.
  for (int i = 0; i < 6; ++i) dxt5[2 + i] = dxt5Six[2 + i] = static_cast<BYTE>(bits >> (8 * i));
  // With the first endpoint larger, index 6 is 2 * 255 / 7, about 73 (0x49), and index 7 is 255 /
  // 7, about 36 (0x24).
  dxt5[0] = 255, dxt5[1] = 0;
  dxt5Six[0] = 0, dxt5Six[1] = 255;
  std::memcpy(&dxt3[8], colours, 8);
  std::memcpy(&dxt5[8], colours, 8);
  std::memcpy(&dxt5Six[8], colours, 8);
  // In four-colour mode index 2 is two thirds red and one third blue, 170 and 85, hence
  // 0xFFAA0055; index 3 is the reverse.
  const Case cases[] = {
      {"DXT1 four colours", D3DFMT_DXT1, {colours, colours + 8}, {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA}},
      {"DXT1 three colours and transparent black",
       D3DFMT_DXT1,
       {swapped, swapped + 8},
       {0xFF0000FF, 0xFFFF0000, 0xFF800080, 0x00000000}},
      {"DXT3 explicit alpha", D3DFMT_DXT3, dxt3, {0x00FF0000, 0x550000FF, 0xAAAA0055, 0xFF5500AA}},
      {"DXT5 eight alphas", D3DFMT_DXT5, dxt5, {0xFFFF0000, 0x000000FF, 0x49AA0055, 0x245500AA}},
      {"DXT5 six alphas, 0 and 255", D3DFMT_DXT5, dxt5Six, {0x00FF0000, 0xFF0000FF, 0x00AA0055, 0xFF5500AA}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> texels(16 * 4);
    DecodeDxtLevel(c.format, 4, 4, c.block.data(), texels.data());
    std::vector<D3DCOLOR> expected;
    for (int row = 0; row < 4; ++row) expected.insert(expected.end(), c.row.begin(), c.row.end());
    EXPECT_EQ(Colours(texels), expected);
  }
}

TEST(DxtDecoderTest, LevelsDropTheTexelsThatOverhangTheirSides) {
  // A 5x2 level takes two blocks side by side: red, then blue; texels outside 5x2 are dropped.
  const BYTE blocks[] = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0x00, 0, 0, 0, 0};
  // Rows are packed with no padding: 40 bytes of level, then four that must keep 0x77.
  std::vector<BYTE> texels(5 * 2 * 4 + 4, 0x77);  // one texel of guard after the level
  DecodeDxtLevel(D3DFMT_DXT1, 5, 2, blocks, texels.data());
  const D3DCOLOR red = 0xFFFF0000, blue = 0xFF0000FF;
  // Each row takes four texels from the first block and one from the second. The second block's
  // other three columns and the lower two rows of both must not be written.
  EXPECT_EQ(Colours(texels), (std::vector<D3DCOLOR>{red, red, red, red, blue, red, red, red, red, blue, 0x77777777}));
}

TEST_F(GlDriverTest, ErrorCheckCollectsWhatAClearOrDrawLeft) {
  Unlit();
  struct Case {
    const char* name;
    bool enabled;
    bool draw;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"after a clear", true, false, {"Clear: GL_INVALID_ENUM"}},
      {"after a draw", true, true, {"Draw: GL_INVALID_ENUM"}},
      {"switched off", false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d3d9test::EnableGlErrorCheck(c.enabled);
    // Raised before the call under test, so the prefix in the expected text names the call whose
    // check found the error, not the one that caused it.
    d3d9test::RaiseGlError(device);
    if (c.draw) {
      ASSERT_EQ(Draw(FullQuad(0xFFFFFFFF, 0.5f), kColorFvf), D3D_OK);
    } else {
      ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    }
    EXPECT_EQ(d3d9test::TakeGlErrors(), c.errors);
    // The tests run with the check on: leave it on, with no error pending.
    d3d9test::EnableGlErrorCheck(true);
    // In the switched-off row the raised error has not been collected yet; this clear picks it up
    // and the next line discards it, so it can't be blamed on a later call.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    d3d9test::TakeGlErrors();
  }
}

}  // namespace
