/*
 * Loads image files through the two D3DX texture loaders and checks the texels, the reported image
 * info, the failure codes and the memory a load asks for. Tests write their input into the
 * fixture's temporary directory, load it on a fresh device and, where a texture results, compare
 * level 0 with the source picture. The fixture counts live resources just before it releases the
 * device, so a test must release the textures and buffers it made. Injected call faults outlive a
 * single call, so they are reset around each test and between the cases that arm them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "TestImageEncoders.h"
#include "platform/d3d9/D3D9TestControl.h"
#include "platform/d3dx/D3DXTexture.h"
#include "platform/d3dx/ImageDecoders.h"
#include "support/AllocationProbe.h"
#include "support/Deadline.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

constexpr UINT kTargetSize = 64;

// Takes four bytes in the order red, green, blue, alpha and packs them with alpha on top: {200,
// 100, 40, 255} becomes 0xFFC86428.
D3DCOLOR Argb(const uint8_t* rgba) { return D3DCOLOR_ARGB(rgba[3], rgba[0], rgba[1], rgba[2]); }

// Opening with "wb" empties a file that already exists, so a path can be reused without leftovers
// from its earlier content. An ASSERT here returns only from this helper: the test is marked as
// failed, but its caller runs on.
void WriteFile(const std::string& path, const Bytes& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

class D3DXTextureTest : public ::testing::Test {
 protected:
  // When an ASSERT fails in SetUp, the test body is skipped but TearDown still runs, which is why
  // the two interface pointers start as null and are checked there.
  void SetUp() override {
    d3d9test::ResetTestControl();
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(nullptr, d3d);
    // Zeroing leaves EnableAutoDepthStencil off, so the device has no depth buffer, and
    // hDeviceWindow null.
    D3DPRESENT_PARAMETERS parameters;
    std::memset(&parameters, 0, sizeof(parameters));
    parameters.BackBufferWidth = kTargetSize;
    parameters.BackBufferHeight = kTargetSize;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(D3D_OK, d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                        D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &device));
  }

  void TearDown() override {
    if (device != nullptr) {
      // The count is asked of the device, so it has to be taken before the last reference goes. A
      // leaked texture shows up here even if the test itself passed.
      EXPECT_EQ(0u, d3d9test::GetLiveResourceCount(device));
      EXPECT_EQ(0u, device->Release());
    }
    if (d3d != nullptr) {
      EXPECT_EQ(0u, d3d->Release());
    }
    d3d9test::ResetTestControl();
  }

  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = dir.File(name);
    WriteFile(path, bytes);
    return path;
  }

  // Loads as the engine does: sizes and mips from the file, default pool.
  HRESULT Load(const std::string& path, IDirect3DTexture9** texture, D3DXIMAGE_INFO* info = nullptr,
               D3DCOLOR colorKey = 0) {
    // D3DFMT_UNKNOWN takes the texel format from the file, and a colour key of 0 switches keying
    // off. The usage argument is 0.
    return D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR,
                                        colorKey, info, nullptr, texture);
  }

  // Level 0 as D3DCOLOR values, top row first.
  static std::vector<D3DCOLOR> Texels(IDirect3DTexture9* texture) {
    // Reads four bytes per texel, so it fits only the 32-bit formats A8R8G8B8 and X8R8G8B8.
    D3DSURFACE_DESC desc;
    EXPECT_EQ(D3D_OK, texture->GetLevelDesc(0, &desc));
    D3DLOCKED_RECT locked;
    EXPECT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    std::vector<D3DCOLOR> texels;
    for (UINT y = 0; y < desc.Height; ++y) {
      // Pitch counts bytes and may exceed the texels' own size: a row 5 texels wide holds 20
      // bytes, but the next row begins Pitch bytes on. Hence the step is taken on a BYTE pointer
      // before the cast.
      const D3DCOLOR* row =
          reinterpret_cast<const D3DCOLOR*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
      texels.insert(texels.end(), row, row + desc.Width);
    }
    EXPECT_EQ(D3D_OK, texture->UnlockRect(0));
    return texels;
  }

  // Gives the picture in the same order as Texels, so the two vectors compare directly. All 32
  // bits count, so the top byte of an X8R8G8B8 texture must match the picture's alpha too.
  static std::vector<D3DCOLOR> ExpectedTexels(const TestImage& image) {
    std::vector<D3DCOLOR> texels;
    for (size_t i = 0; i < image.rgba.size(); i += 4) texels.push_back(Argb(&image.rgba[i]));
    return texels;
  }

  TempDir dir;
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

TEST_F(D3DXTextureTest, LoadsEachFormatTopRowFirst) {
  // Unequal sides reveal swapped dimensions, and an odd width reveals wrong row padding: at 24
  // bits, a BMP row of 5 texels takes 15 bytes and is padded to 16.
  const TestImage alpha = MakeTestImage(5, 3, true), opaque = MakeTestImage(5, 3, false);
  struct Case {
    const char* name;
    Bytes file;
    const TestImage* image;
    D3DFORMAT format;
    D3DXIMAGE_FILEFORMAT fileFormat;
  };
  TgaOptions bottomOrigin;
  BmpOptions bmp;
  const Case cases[] = {
      {"a.tga", EncodeTga(alpha, bottomOrigin), &alpha, D3DFMT_A8R8G8B8, D3DXIFF_TGA},
      {"b.png", EncodePng(opaque, false), &opaque, D3DFMT_X8R8G8B8, D3DXIFF_PNG},
      {"c.bmp", EncodeBmp(opaque, bmp), &opaque, D3DFMT_X8R8G8B8, D3DXIFF_BMP},
      {"d.dds", EncodeDdsRgb(alpha, true), &alpha, D3DFMT_A8R8G8B8, D3DXIFF_DDS},
      {"e.ppm", EncodePpm(opaque, 255), &opaque, D3DFMT_X8R8G8B8, D3DXIFF_PPM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info;
    ASSERT_EQ(D3D_OK, Load(Write(c.name, c.file), &texture, &info));
    ASSERT_NE(nullptr, texture);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(D3D_OK, texture->GetLevelDesc(0, &desc));
    EXPECT_EQ(c.format, desc.Format);
    EXPECT_EQ(D3DPOOL_DEFAULT, desc.Pool);
    EXPECT_EQ(5u, desc.Width);
    EXPECT_EQ(3u, desc.Height);
    // One level is expected although Load passes D3DX_DEFAULT for the mip count; a full chain for
    // 5 x 3 would have three: 5 x 3, 2 x 1 and 1 x 1.
    EXPECT_EQ(1u, texture->GetLevelCount());
    EXPECT_EQ(ExpectedTexels(*c.image), Texels(texture));
    EXPECT_EQ(5u, info.Width);
    EXPECT_EQ(3u, info.Height);
    EXPECT_EQ(1u, info.Depth);
    EXPECT_EQ(c.format, info.Format);
    EXPECT_EQ(D3DRTYPE_TEXTURE, info.ResourceType);
    EXPECT_EQ(c.fileFormat, info.ImageFileFormat);
    // Zero means the caller held the only reference: neither the loader nor the device kept one.
    EXPECT_EQ(0u, texture->Release());
  }
}

TEST_F(D3DXTextureTest, TheShortFormUsesTheManagedPool) {
  const TestImage image = MakeTestImage(4, 2, true);
  IDirect3DTexture9* texture = nullptr;
  // Called directly because Load names the pool itself and would hide the one the short form
  // picks.
  ASSERT_EQ(D3D_OK,
            D3DXCreateTextureFromFileA(device, Write("x.tga", EncodeTga(image, TgaOptions())).c_str(), &texture));
  D3DSURFACE_DESC desc;
  ASSERT_EQ(D3D_OK, texture->GetLevelDesc(0, &desc));
  EXPECT_EQ(D3DPOOL_MANAGED, desc.Pool);
  EXPECT_EQ(ExpectedTexels(image), Texels(texture));
  texture->Release();
}

TEST_F(D3DXTextureTest, FailuresLeaveNoTexture) {
  // A marker that is never dereferenced. Being neither null nor a real texture, it shows that a
  // failed load doesn't write to the caller's pointer at all, not even a null.
  IDirect3DTexture9* const untouched = reinterpret_cast<IDirect3DTexture9*>(0x1234);
  const std::string good = Write("good.tga", EncodeTga(MakeTestImage(2, 2, true), TgaOptions()));
  // Thirty zero bytes are enough for the 18-byte TGA header, whose image type 0 means that no
  // image follows.
  const std::string cut = Write("cut.tga", Bytes(30, 0));
  const std::string empty = Write("empty.tga", Bytes());
  struct Case {
    const char* name;
    std::string path;
    HRESULT result;
    // Direct3DCreate9 serves as "no fault" here: the loop arms nothing for it, and the path alone
    // makes the load fail.
    d3d9test::Call failingCall;
  };
  const Case cases[] = {
      {"missing file", dir.File("none.png"), D3DXERR_INVALIDDATA, d3d9test::Call::Direct3DCreate9},
      {"a directory", dir.Path(), D3DXERR_INVALIDDATA, d3d9test::Call::Direct3DCreate9},
      {"undecodable file", cut, D3DXERR_INVALIDDATA, d3d9test::Call::Direct3DCreate9},
      {"empty file", empty, D3DXERR_INVALIDDATA, d3d9test::Call::Direct3DCreate9},
      {"CreateTexture fails", good, D3DERR_OUTOFVIDEOMEMORY, d3d9test::Call::CreateTexture},
      {"LockRect fails", good, D3DERR_INVALIDCALL, d3d9test::Call::TextureLockRect},
      {"UnlockRect fails", good, D3DERR_INVALIDCALL, d3d9test::Call::TextureUnlockRect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.failingCall != d3d9test::Call::Direct3DCreate9) d3d9test::FailCall(c.failingCall, c.result);
    IDirect3DTexture9* texture = untouched;
    EXPECT_EQ(c.result, Load(c.path, &texture));
    EXPECT_EQ(untouched, texture);
    EXPECT_EQ(0u, d3d9test::GetLiveResourceCount(device));
    // Disarms the fault before the next case. The checks above are EXPECTs, so a failed one can't
    // skip this line.
    d3d9test::ResetTestControl();
  }
  IDirect3DTexture9* texture = nullptr;
  // No fault is armed any more and the file is a good one, so what fails these calls is the null
  // argument: in turn the result pointer, the device and the path.
  EXPECT_EQ(D3DERR_INVALIDCALL, Load(good, nullptr));
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateTextureFromFileA(nullptr, good.c_str(), &texture));
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateTextureFromFileA(device, nullptr, &texture));
}

// Makes a sparse file of `size` bytes that begins with `head`: no disk space is
// used for the rest, which reads as zeros.
void WriteSparse(const std::string& path, const Bytes& head, uint64_t size) {
  // The head goes first because truncate needs an existing file; it then extends that file to
  // `size`. A head longer than `size` would be cut.
  WriteFile(path, head);
  ASSERT_EQ(0, truncate(path.c_str(), static_cast<off_t>(size)));
}

// A texture name comes from a model file and may name anything. Only a regular
// file of at most the size an image can take is read; the rest fail at once,
// with the reason on the debugger output.
TEST_F(D3DXTextureTest, OnlyRegularFilesOfAnImagesSizeAreRead) {
  // Opening a FIFO for reading normally blocks until a writer opens it, so a load that opens it
  // carelessly would hang.
  const std::string fifo = dir.File("fifo.tga");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  // Over the cap, though what it begins with is an image: only the refusal of
  // the size keeps it from loading.
  const std::string huge = dir.File("huge.tga");
  // One byte past the cap. AFileThatIsNoImageIsNotReadWhole uses a file of exactly the cap, so
  // both sides of the limit are tried.
  WriteSparse(huge, EncodeTga(MakeTestImage(2, 2, true), TgaOptions()), kMaxImageFileBytes + 1);
  struct Case {
    const char* name;
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {"a directory", dir.Path(), "is not a regular file"},
      {"an endless device", "/dev/zero", "is not a regular file"},
      {"a FIFO without writer", fifo, "is not a regular file"},
      {"a file over the cap", huge,
       "is larger than the " + std::to_string(kMaxImageFileBytes) + " bytes an image can take"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    IDirect3DTexture9* texture = nullptr;
    HRESULT result = D3D_OK;
    // Captures by reference, so the checks below see the same `result` and `texture` whether the
    // load runs directly or under the time limit.
    auto load = [&] { result = Load(c.path, &texture); };
    if (c.path == fifo) {
      // An open that waits for a writer is a failure; the writer comes only
      // then, so that the test can go on.
      EXPECT_TRUE(FinishesWithin(std::chrono::seconds(5), load, [&] { OpenFifoForWriting(fifo); }));
    } else {
      load();
    }
    EXPECT_EQ(D3DXERR_INVALIDDATA, result);
    EXPECT_EQ(nullptr, texture);
    if (texture != nullptr) texture->Release();
    // Compares the whole log text, so an extra message fails the test as much as a missing one.
    EXPECT_EQ("D3DX: (ERROR) : texture file '" + c.path + "' " + c.reason + "\n", log.Text());
  }
  // A file that is not there is left to the caller to report: it may look elsewhere.
  LogCapture log;
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(D3DXERR_INVALIDDATA, Load(dir.File("none.tga"), &texture));
  EXPECT_EQ("", log.Text());
}

// A file that is no image, however large, costs what telling that takes: it is
// not copied into memory before a decoder looks at it.
TEST_F(D3DXTextureTest, AFileThatIsNoImageIsNotReadWhole) {
  struct Case {
    const char* name;
    Bytes head;
  };
  const Case cases[] = {
      {"zeros, left to the TGA decoder", {}},
      {"a BMP signature", {'B', 'M'}},
      {"a DDS signature", {'D', 'D', 'S', ' '}},
      {"a PPM signature", {'P', '6'}},
  };
  const std::string path = dir.File("large.tga");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // At exactly the cap the size is still accepted, so the refusal has to come from the content.
    // The path is reused: rewriting empties the file first, so the previous case's signature is
    // gone.
    WriteSparse(path, c.head, kMaxImageFileBytes);
    IDirect3DTexture9* texture = nullptr;
    HRESULT result = D3D_OK;
    const size_t largest = LargestAllocationDuring([&] { result = Load(path, &texture); });
    EXPECT_EQ(D3DXERR_INVALIDDATA, result);
    EXPECT_EQ(nullptr, texture);
    // Bounds the largest single request to under 1 MiB (1,048,576 bytes), not the sum of them all.
    EXPECT_LT(largest, size_t{1} << 20);
  }
}

// Each allocation of a load fails in turn: the load answers E_OUTOFMEMORY (or
// copes) and leaves no texture behind.
TEST_F(D3DXTextureTest, MemoryThatRunsOutIsAFailedLoad) {
  const TestImage image = MakeTestImage(8, 4, true);
  TgaOptions mapped;
  mapped.bits = 8;
  mapped.colourMapped = true;
  BmpOptions palette;
  palette.bits = 8;
  // The DXT5 entry needs exactly 32 bytes: 8 x 4 texels are two blocks of 4 x 4, at 16 bytes each.
  const std::pair<const char*, Bytes> files[] = {
      {"a.tga", EncodeTga(image, mapped)},
      {"b.png", EncodePng(image, true)},
      {"c.bmp", EncodeBmp(image, palette)},
      {"d.dds", EncodeDdsRgb(image, true)},
      {"e.ppm", EncodePpm(image, 255)},
      {"f.jpg", EncodeJpeg(image, 90)},
      {"g.dds", MakeDdsBlocks(8, 4, "DXT5", Bytes(32, 0x5A))},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string path = Write(name, bytes);
    // `failing` is the zero-based index of the request that fails, and there is no upper limit
    // because the count isn't known beforehand. A load that makes three requests runs with 0, 1
    // and 2 failing, then once more with 3, where nothing fails and the loop ends.
    for (size_t failing = 0;; ++failing) {
      HRESULT hr = E_FAIL;
      IDirect3DTexture9* texture = nullptr;
      size_t requests = 0;
      try {
        // Scaled, so the resize allocates as well.
        requests = AllocationsDuring(failing, [&] {
          hr = D3DXCreateTextureFromFileExA(device, path.c_str(), 16, 8, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                            D3DPOOL_DEFAULT, D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0, nullptr,
                                            nullptr, &texture);
        });
      } catch (const std::bad_alloc&) {
        // An exception that escapes the loader is a failure in itself. `requests` was not assigned
        // then, so the end test below must be skipped.
        ADD_FAILURE() << "std::bad_alloc from allocation " << failing;
        continue;
      }
      // A load may cope with a failed request and still succeed; its texture has to go before the
      // live count is checked.
      if (SUCCEEDED(hr)) {
        EXPECT_EQ(0u, texture->Release());
      }
      // The failing index lies beyond the requests made, so this run had all its memory and must
      // succeed.
      if (failing >= requests) {
        EXPECT_EQ(D3D_OK, hr);
        break;
      }
      if (FAILED(hr)) {
        // Any other code, such as D3DXERR_INVALIDDATA, would blame the file for a lack of memory.
        EXPECT_TRUE(hr == E_OUTOFMEMORY || hr == D3DERR_OUTOFVIDEOMEMORY) << failing << std::hex << " 0x" << hr;
        EXPECT_EQ(nullptr, texture);
      }
      EXPECT_EQ(0u, d3d9test::GetLiveResourceCount(device));
    }
  }
}

TEST_F(D3DXTextureTest, ColourKeyBecomesTransparentBlack) {
  TestImage image = MakeTestImage(3, 1, false);
  // The key is the middle texel's exact colour, alpha included. Its neighbours must come through
  // unchanged, which shows that only the matching texel is replaced.
  const D3DCOLOR key = Argb(image.Texel(1, 0));
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3D_OK, Load(Write("k.ppm", EncodePpm(image, 255)), &texture, nullptr, key));
  D3DSURFACE_DESC desc;
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format);  // the key needs an alpha channel
  const std::vector<D3DCOLOR> texels = Texels(texture);
  EXPECT_EQ(Argb(image.Texel(0, 0)), texels[0]);
  // The colour bytes are cleared along with the alpha, so the key colour is gone from the texel
  // altogether.
  EXPECT_EQ(0u, texels[1]);
  EXPECT_EQ(Argb(image.Texel(2, 0)), texels[2]);
  texture->Release();
}

TEST_F(D3DXTextureTest, ExplicitSizesScaleTheImage) {
  TestImage image;
  image.width = 2;
  image.height = 1;
  image.rgba = {0, 0, 0, 255, 200, 100, 40, 255};
  const std::string path = Write("s.ppm", EncodePpm(image, 255));
  struct Case {
    DWORD filter;
    std::vector<D3DCOLOR> row;
  };
  // Output texel x samples the source at (x + 0.5) * 2 / 4 - 0.5, that is -0.25, 0.25, 0.75 and
  // 1.25, with the ends clamped. Linear filtering thus gives texel 1 a quarter of (200, 100, 40),
  // which is (50, 25, 10) or 0x32190A, and texel 2 three quarters, 0x964B1E. Point filtering
  // repeats each source texel twice.
  const Case cases[] = {
      {D3DX_FILTER_POINT, {0xFF000000u, 0xFF000000u, 0xFFC86428u, 0xFFC86428u}},
      {D3DX_FILTER_LINEAR, {0xFF000000u, 0xFF32190Au, 0xFF964B1Eu, 0xFFC86428u}},
  };
  for (const Case& c : cases) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileExA(device, path.c_str(), 4, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED,
                                                   c.filter, D3DX_FILTER_NONE, 0, nullptr, nullptr, &texture));
    // The source has a single row, so scaling its height to 2 must give two equal rows.
    std::vector<D3DCOLOR> expected = c.row;
    expected.insert(expected.end(), c.row.begin(), c.row.end());
    EXPECT_EQ(expected, Texels(texture)) << c.filter;
    texture->Release();
  }
}

// The field order and the 28 bytes (16 of position, 4 of colour, 8 of coordinates) must match the
// FVF and stride set before the draw.
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

TEST_F(D3DXTextureTest, TextureCoordinateVZeroIsTheImageTop) {
  // Four rows of four texels; drawn over the whole target, each texel covers 16 x 16 pixels.
  const TestImage image = MakeTestImage(4, 4, false);
  IDirect3DTexture9* texture = nullptr;
  TgaOptions bottomOrigin;
  bottomOrigin.bits = 24;
  ASSERT_EQ(D3D_OK, Load(Write("v.tga", EncodeTga(image, bottomOrigin)), &texture));

  const float size = static_cast<float>(kTargetSize);
  // The vertices are already in screen space, with v = 0 at y = 0. White diffuse leaves the texels
  // unchanged under the default modulate stage.
  const ScreenVertex quad[6] = {
      {0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},    {size, 0, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
      {0, size, 0.5f, 1, 0xFFFFFFFFu, 0, 1}, {0, size, 0.5f, 1, 0xFFFFFFFFu, 0, 1},
      {size, 0, 0.5f, 1, 0xFFFFFFFFu, 1, 0}, {size, size, 0.5f, 1, 0xFFFFFFFFu, 1, 1},
  };
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(sizeof(quad), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer, nullptr));
  void* memory = nullptr;
  ASSERT_EQ(D3D_OK, buffer->Lock(0, 0, &memory, 0));
  std::memcpy(memory, quad, sizeof(quad));
  buffer->Unlock();

  ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0));
  ASSERT_EQ(D3D_OK, device->BeginScene());
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex));
  device->SetTexture(0, texture);
  ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2));
  ASSERT_EQ(D3D_OK, device->EndScene());

  for (uint32_t ty = 0; ty < 4; ++ty) {
    for (uint32_t tx = 0; tx < 4; ++tx) {
      // Samples the middle of each 16 x 16 block. Pixel 8 has u = 8 / 64 = 0.125, exactly the
      // centre of the first of four texels, so neighbouring texels don't blend in.
      const D3DCOLOR pixel = d3d9test::ReadPixel(device, static_cast<int>(tx * 16 + 8), static_cast<int>(ty * 16 + 8));
      // The back buffer is X8R8G8B8, so its top byte carries no alpha and is masked off on both
      // sides.
      EXPECT_EQ(Argb(image.Texel(tx, ty)) & 0xFFFFFF, pixel & 0xFFFFFF) << "texel " << tx << ", " << ty;
    }
  }
  // The device holds references to what is bound. Without unbinding, the Release calls below would
  // not free the texture and buffer, and TearDown would count them as live.
  device->SetTexture(0, nullptr);
  device->SetStreamSource(0, nullptr, 0, 0);
  buffer->Release();
  texture->Release();
}

}  // namespace
