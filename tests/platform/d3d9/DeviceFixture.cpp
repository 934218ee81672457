/*
 * Creates and tears down the Direct3D object and device that the tests run on, and builds the
 * vertices, buffers and textures they draw with. SetUp goes through Recreate to make a small
 * windowed device; BothBackBuffers::SetUp may then replace it by an offscreen one. Draw calls end
 * in DrawBytes, which makes a temporary vertex buffer, opens its own scene and cleans up after
 * itself. Buffers and textures returned by the Make functions belong to the caller and must be
 * released before TearDown, which checks that the reference counts reach zero.
 */
#include "DeviceFixture.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

D3DPRESENT_PARAMETERS SmallPresentParameters(bool depthStencil, D3DFORMAT format) {
  D3DPRESENT_PARAMETERS parameters;
  // Fields not set below stay zero, among them the device window, which is left null.
  std::memset(&parameters, 0, sizeof(parameters));
  parameters.BackBufferWidth = kSize;
  parameters.BackBufferHeight = kSize;
  parameters.BackBufferFormat = format;
  parameters.BackBufferCount = 1;
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.Windowed = TRUE;
  parameters.EnableAutoDepthStencil = depthStencil ? TRUE : FALSE;
  // Filled in even without a depth buffer; EnableAutoDepthStencil decides whether it is used.
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  // Present need not wait for the display's refresh.
  parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return parameters;
}

// Both triangles run clockwise on screen, where y points down, so they also survive the default
// CCW culling. An rhw of 1 means no perspective, and the texture coordinates run from 0 to 1
// across the rectangle.
std::vector<ScreenVertex> ScreenQuad(float left, float top, float right, float bottom, D3DCOLOR color, float z) {
  ScreenVertex topLeft{left, top, z, 1.0f, color, 0.0f, 0.0f};
  ScreenVertex topRight{right, top, z, 1.0f, color, 1.0f, 0.0f};
  ScreenVertex bottomLeft{left, bottom, z, 1.0f, color, 0.0f, 1.0f};
  ScreenVertex bottomRight{right, bottom, z, 1.0f, color, 1.0f, 1.0f};
  return {topLeft, topRight, bottomLeft, bottomLeft, topRight, bottomRight};
}

// Clip space has y pointing up, so the top edge is at +1. The coordinates reach the target's edges
// only while the transforms are identity, as Unlit leaves them.
std::vector<ColorVertex> FullQuad(D3DCOLOR color, float z) {
  ColorVertex topLeft{-1.0f, 1.0f, z, color};
  ColorVertex topRight{1.0f, 1.0f, z, color};
  ColorVertex bottomLeft{-1.0f, -1.0f, z, color};
  ColorVertex bottomRight{1.0f, -1.0f, z, color};
  return {topLeft, topRight, bottomLeft, bottomLeft, topRight, bottomRight};
}

::testing::AssertionResult ColorNear(D3DCOLOR expected, D3DCOLOR actual, int tolerance) {
  // Goes through all four bytes, alpha included. With a tolerance of 2, 0x50 against 0x52 passes
  // and 0x50 against 0x53 fails.
  for (int shift = 0; shift < 32; shift += 8) {
    int a = static_cast<int>((expected >> shift) & 0xFF);
    int b = static_cast<int>((actual >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) {
      return ::testing::AssertionFailure() << std::hex << "expected 0x" << expected << ", got 0x" << actual;
    }
  }
  return ::testing::AssertionSuccess();
}

void DeviceFixture::SetUp() {
  // Test control is global rather than tied to a device, so it is reset both before the objects
  // are made and after they are gone.
  d3d9test::ResetTestControl();
  d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  // The device's own hidden window then has what a D24S8 back buffer needs, so
  // the device draws into the window's framebuffer.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // SDL applies these attributes when an OpenGL window is created, so both must be set before
  // Recreate makes the device.
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Recreate(SmallPresentParameters(true));
}

// The device goes first because it holds a reference to the Direct3D object, whose count could not
// reach zero before. A test that releases either one itself must set the pointer to null.
void DeviceFixture::TearDown() {
  if (device != nullptr) {
    // Resources hold device references, so a count other than zero here points to one the test did
    // not release.
    EXPECT_EQ(device->Release(), 0u);
  }
  if (d3d != nullptr) {
    EXPECT_EQ(d3d->Release(), 0u);
  }
  d3d9test::ResetTestControl();
}

void DeviceFixture::Recreate(const D3DPRESENT_PARAMETERS& parameters) {
  if (device != nullptr) device->Release();
  // Cleared before the creation that may fail, so TearDown does not release the old device a
  // second time.
  device = nullptr;
  // CreateDevice takes a pointer it may write through, so the caller's const parameters are
  // copied.
  D3DPRESENT_PARAMETERS copy = parameters;
  ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &copy,
                              &device),
            D3D_OK);
}

IDirect3DVertexBuffer9* DeviceFixture::MakeVertexBuffer(const void* vertices, UINT bytes, DWORD usage, D3DPOOL pool) {
  IDirect3DVertexBuffer9* buffer = nullptr;
  // EXPECT is used because gtest's ASSERT macros need a function returning void. The null check
  // below handles the failure instead.
  EXPECT_EQ(device->CreateVertexBuffer(bytes, usage, 0, pool, &buffer, nullptr), D3D_OK);
  if (buffer == nullptr) return nullptr;
  void* memory = nullptr;
  // A size of 0 locks the whole buffer.
  EXPECT_EQ(buffer->Lock(0, 0, &memory, 0), D3D_OK);
  std::memcpy(memory, vertices, bytes);
  EXPECT_EQ(buffer->Unlock(), D3D_OK);
  return buffer;
}

// Opens a scene of its own, and scenes do not nest, so it must not be called between BeginScene
// and EndScene. The FVF stays set afterwards.
HRESULT DeviceFixture::DrawBytes(const void* vertices, UINT count, UINT stride, DWORD fvf, D3DPRIMITIVETYPE type) {
  IDirect3DVertexBuffer9* buffer = MakeVertexBuffer(vertices, count * stride);
  if (buffer == nullptr) return E_FAIL;
  device->SetStreamSource(0, buffer, 0, stride);
  device->SetFVF(fvf);
  device->BeginScene();
  // Only list types fit this count: six vertices make two triangles or three lines. Vertices left
  // over after the division are not drawn.
  HRESULT hr = device->DrawPrimitive(type, 0, count / (type == D3DPT_LINELIST ? 2 : 3));
  device->EndScene();
  // Unbound before the release, so that no binding keeps the buffer's record in the device.
  device->SetStreamSource(0, nullptr, 0, 0);
  buffer->Release();
  return hr;
}

IDirect3DTexture9* DeviceFixture::MakeTexture(UINT width, UINT height, const std::vector<D3DCOLOR>& texels,
                                              D3DFORMAT format) {
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  if (texture == nullptr) return nullptr;
  D3DLOCKED_RECT locked;
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (UINT row = 0; row < height; ++row) {
    // Copied row by row because Pitch may be larger than width * 4. The 4 limits this helper to
    // 32-bit formats, and texels must hold at least width * height entries.
    std::memcpy(static_cast<BYTE*>(locked.pBits) + row * locked.Pitch, &texels[row * width], width * 4);
  }
  EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
  return texture;
}

IDirect3DTexture9* DeviceFixture::MakeTextureFromBytes(UINT width, UINT height, D3DFORMAT format,
                                                       const std::vector<BYTE>& level0) {
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  if (texture == nullptr) return nullptr;
  D3DLOCKED_RECT locked;
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // One copy with no regard to Pitch, so the bytes must already match the locked layout and must
  // not exceed the level's size.
  std::memcpy(locked.pBits, level0.data(), level0.size());
  EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
  return texture;
}

// With identity transforms a position is its own clip coordinate with w = 1, so a vertex's z is
// the depth it gets. With lighting off the vertex colour is used as it is.
void DeviceFixture::Unlit() {
  D3DMATRIX identity;
  std::memset(&identity, 0, sizeof(identity));
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  device->SetTransform(D3DTS_WORLD, &identity);
  device->SetTransform(D3DTS_VIEW, &identity);
  device->SetTransform(D3DTS_PROJECTION, &identity);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
}

// gtest allows only letters, digits and underscores in these names, so the fuller wording is left
// to PrintTo.
std::string BackBufferName(const ::testing::TestParamInfo<BackBuffer>& info) {
  return info.param == BackBuffer::Window ? "Window" : "Offscreen";
}

void PrintTo(BackBuffer backBuffer, std::ostream* out) {
  *out << (backBuffer == BackBuffer::Window ? "the window's framebuffer" : "a framebuffer object");
}

void BothBackBuffers::SetUp() {
  ASSERT_NO_FATAL_FAILURE(DeviceFixture::SetUp());
  if (GetParam() == BackBuffer::Offscreen) {
    // The device made by the base SetUp is already there, so the setting takes effect through the
    // Recreate that follows.
    d3d9test::ForceOffscreenBackBuffer(true);
    ASSERT_NO_FATAL_FAILURE(Recreate(SmallPresentParameters(true)));
  }
  // Confirms that the requested path is in use; otherwise both parameters could test the same one
  // unnoticed.
  ASSERT_EQ(d3d9test::RendersToWindow(device), GetParam() == BackBuffer::Window);
}
