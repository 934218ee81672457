// The back buffer on either side: the window's own framebuffer where it has
// what the device asked for, a framebuffer object otherwise. Read-back sees the
// frame before and after Present, and the window shows it.
#include <gtest/gtest.h>

#include <vector>

#include "DeviceFixture.h"
#include "platform/window/Win32Window.h"

using namespace d3d9test;

namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kBlue = 0xFF0000FF;
constexpr D3DCOLOR kGreen = 0xFF00FF00;

// Two triangles over the left half of the target at depth z, in clip space.
std::vector<ColorVertex> LeftHalf(D3DCOLOR color, float z) {
  std::vector<ColorVertex> quad = FullQuad(color, z);
  for (ColorVertex& v : quad) v.x = v.x < 0.0f ? -1.0f : 0.0f;
  return quad;
}

class BackBufferTest : public BothBackBuffers {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(BothBackBuffers::SetUp());
    Unlit();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  }

  // Colour, depth and stencil at a pixel of the left and of the right half.
  void ExpectHalves(D3DCOLOR left, D3DCOLOR right, float leftDepth, float rightDepth, BYTE leftStencil,
                    BYTE rightStencil) {
    EXPECT_EQ(ReadPixel(device, 16, 32), left);
    EXPECT_EQ(ReadPixel(device, 48, 32), right);
    std::vector<float> depth = ReadDepth(device, 16, 32, 33, 1);
    ASSERT_EQ(depth.size(), 33u);
    EXPECT_NEAR(depth.front(), leftDepth, 1e-5f);
    EXPECT_NEAR(depth.back(), rightDepth, 1e-5f);
    std::vector<BYTE> stencil = ReadStencil(device, 16, 32, 33, 1);
    ASSERT_EQ(stencil.size(), 33u);
    EXPECT_EQ(stencil.front(), leftStencil);
    EXPECT_EQ(stencil.back(), rightStencil);
  }
};

TEST_P(BackBufferTest, ReadBackSeesTheFrameBeforeAndAfterPresentAndTheWindowShowsIt) {
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kBlue, 1.0f, 7), D3D_OK);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  ASSERT_EQ(Draw(LeftHalf(kRed, 0.25f), kColorFvf), D3D_OK);
  ExpectHalves(kRed, kBlue, 0.25f, 1.0f, 8, 7);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ExpectHalves(kRed, kBlue, 0.25f, 1.0f, 8, 7);
  std::vector<D3DCOLOR> shown = ReadWindow(device, 0, 0, kSize, kSize);
  ASSERT_EQ(shown.size(), static_cast<size_t>(kSize * kSize));
  EXPECT_EQ(shown[32 * kSize + 16], kRed);
  EXPECT_EQ(shown[32 * kSize + 48], kBlue);
}

TEST_P(BackBufferTest, AnotherSizeTakesAFramebufferObjectAndTheWindowSizeTheWindowAgain) {
  D3DPRESENT_PARAMETERS parameters = SmallPresentParameters(true);
  parameters.BackBufferWidth = 40;
  parameters.BackBufferHeight = 24;
  ASSERT_EQ(device->Reset(&parameters), D3D_OK);
  EXPECT_FALSE(RendersToWindow(device));
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kGreen, 0.5f, 3), D3D_OK);
  EXPECT_EQ(ReadColor(device, 0, 0, 40, 24), std::vector<D3DCOLOR>(40 * 24, kGreen));
  EXPECT_EQ(ReadStencil(device, 39, 23, 1, 1), std::vector<BYTE>{3});
  EXPECT_TRUE(ReadColor(device, 0, 0, 41, 24).empty());
  // Present stretches it over the window.
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(ReadWindow(device, 0, 0, kSize, kSize), std::vector<D3DCOLOR>(kSize * kSize, kGreen));

  parameters = SmallPresentParameters(true);
  ASSERT_EQ(device->Reset(&parameters), D3D_OK);
  EXPECT_EQ(RendersToWindow(device), GetParam() == BackBuffer::Window);
  // A fresh back buffer, as Direct3D makes it: black, depth 1, stencil 0.
  ExpectHalves(0xFF000000, 0xFF000000, 1.0f, 1.0f, 0, 0);
}

TEST_P(BackBufferTest, WithoutADepthBufferNothingIsDepthTestedOnEitherSide) {
  // The window's framebuffer has depth and stencil; a device that asked for none tests neither.
  Recreate(SmallPresentParameters(false));
  EXPECT_EQ(RendersToWindow(device), GetParam() == BackBuffer::Window);
  Unlit();
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NEVER);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
  ASSERT_EQ(Draw(FullQuad(kRed, 0.25f), kColorFvf), D3D_OK);
  ASSERT_EQ(Draw(FullQuad(kGreen, 0.75f), kColorFvf), D3D_OK);  // behind, and drawn all the same
  EXPECT_EQ(ReadPixel(device, 32, 32), kGreen);
  EXPECT_TRUE(ReadDepth(device, 0, 0, 1, 1).empty());
  EXPECT_TRUE(ReadStencil(device, 0, 0, 1, 1).empty());
}

INSTANTIATE_TEST_SUITE_P(BackBuffers, BackBufferTest, ::testing::Values(BackBuffer::Window, BackBuffer::Offscreen),
                         BackBufferName);

TEST(BackBufferWindowTest, ASecondDeviceOnTheWindowDrawsIntoAFramebufferObject) {
  ResetTestControl();
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = "D3D9BackBufferTest";
  RegisterClassExA(&windowClass);
  HWND window = CreateWindowExA(0, "D3D9BackBufferTest", "Back buffers", WS_POPUP, 0, 0, kSize, kSize, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  IDirect3DDevice9* devices[2] = {nullptr, nullptr};
  for (IDirect3DDevice9*& device : devices) {
    D3DPRESENT_PARAMETERS parameters = SmallPresentParameters(true);
    parameters.hDeviceWindow = window;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &parameters, &device),
              D3D_OK);
  }
  // One framebuffer cannot be two back buffers.
  EXPECT_TRUE(RendersToWindow(devices[0]));
  EXPECT_FALSE(RendersToWindow(devices[1]));
  ASSERT_EQ(devices[0]->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
  ASSERT_EQ(devices[1]->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0), D3D_OK);
  EXPECT_EQ(ReadPixel(devices[0], 10, 10), kRed);
  EXPECT_EQ(ReadPixel(devices[1], 10, 10), kGreen);
  // The second one's Present copies its frame into the window's framebuffer,
  // over the first one's back buffer: the first one's next clear must not be
  // taken for one that changes nothing.
  ASSERT_EQ(devices[1]->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ASSERT_EQ(devices[0]->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);
  EXPECT_EQ(ReadPixel(devices[0], 10, 10), kRed);
  EXPECT_EQ(ReadPixel(devices[1], 10, 10), kGreen);
  // Once the first goes, a device made again may take the window.
  EXPECT_EQ(devices[0]->Release(), 0u);
  D3DPRESENT_PARAMETERS parameters = SmallPresentParameters(true);
  ASSERT_EQ(devices[1]->Reset(&parameters), D3D_OK);
  EXPECT_TRUE(RendersToWindow(devices[1]));
  EXPECT_EQ(devices[1]->Release(), 0u);
  EXPECT_EQ(d3d->Release(), 0u);
  DestroyWindow(window);
}

}  // namespace
