// A device on a window made by the window layer: the back buffer takes the
// client size, and Present reaches that window, on either back buffer.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "DeviceFixture.h"
#include "platform/window/Win32Window.h"
#include "platform/window/WindowHandle.h"
#include "support/XvfbRun.h"

using namespace d3d9test;

namespace {

HWND MakeWindow() {
  WNDCLASSEXA windowClass;
  std::memset(&windowClass, 0, sizeof(windowClass));
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "D3D9WindowDeviceTest";
  RegisterClassExA(&windowClass);
  return CreateWindowExA(0, "D3D9WindowDeviceTest", "Device test", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, 0, 200,
                         150, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// The colour at the centre of what the window shows.
D3DCOLOR Shown(IDirect3DDevice9* device, const RECT& client) {
  std::vector<D3DCOLOR> pixel =
      ReadWindow(device, (client.right - client.left) / 2, (client.bottom - client.top) / 2, 1, 1);
  return pixel.empty() ? 0 : pixel[0];
}

// A frame reaches the window with Present, and (where the window has a back
// buffer of its own) not before.
void ExpectPresentReachesTheWindow(IDirect3DDevice9* device, const RECT& client, bool doubleBuffered) {
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(Shown(device, client), 0xFF00FF00u);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  if (doubleBuffered) {
    EXPECT_EQ(Shown(device, client), 0xFF00FF00u);
  }
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(Shown(device, client), 0xFFFF0000u);
}

TEST(WindowDeviceTest, BackBufferTakesTheClientSizeAndPresentReachesTheWindow) {
  ResetTestControl();
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOW);
  RECT client;
  ASSERT_TRUE(GetClientRect(window, &client));
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS parameters = SmallPresentParameters(true);
  parameters.BackBufferWidth = 0;  // windowed: filled in from the client area
  parameters.BackBufferHeight = 0;
  parameters.BackBufferFormat = D3DFMT_UNKNOWN;
  parameters.hDeviceWindow = window;
  IDirect3DDevice9* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                              &parameters, &device),
            D3D_OK);
  EXPECT_EQ(parameters.BackBufferWidth, static_cast<UINT>(client.right - client.left));
  EXPECT_EQ(parameters.BackBufferHeight, static_cast<UINT>(client.bottom - client.top));
  EXPECT_EQ(parameters.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(GetPresentParameters(device).BackBufferWidth, parameters.BackBufferWidth);
  EXPECT_EQ(GetSwapInterval(device), 0);  // D3DPRESENT_INTERVAL_IMMEDIATE

  ExpectPresentReachesTheWindow(device, client, false);
  EXPECT_EQ(GetPresentCount(device), 2u);
  // A default interval waits for the retrace again.
  parameters.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  ASSERT_EQ(device->Reset(&parameters), D3D_OK);
  EXPECT_EQ(GetSwapInterval(device), 1);

  // Full screen takes the window to the back buffer's size; windowed again gives it back.
  SDL_Window* sdlWindow = GetSdlWindow(window);
  ASSERT_NE(sdlWindow, nullptr);
  parameters.Windowed = FALSE;
  parameters.BackBufferWidth = 320;
  parameters.BackBufferHeight = 240;
  ASSERT_EQ(device->Reset(&parameters), D3D_OK);
  EXPECT_NE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_EQ(ReadColor(device, 0, 0, 320, 240).size(), 320u * 240u);
  parameters.Windowed = TRUE;
  ASSERT_EQ(device->Reset(&parameters), D3D_OK);
  EXPECT_EQ(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN, 0u);
  // Full screen needs a size.
  parameters.Windowed = FALSE;
  parameters.BackBufferWidth = 0;
  EXPECT_EQ(device->Reset(&parameters), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(d3d->Release(), 0u);
  DestroyWindow(window);
}

constexpr char kChildSwitch[] = "TESSARONT_D3D9_XVFB_CHILD";

// Runs inside xvfb-run, on SDL's x11 driver: the window's framebuffer has a
// front and a back buffer, so a frame not swapped (or not copied) never shows.
void PresentUnderX() {
  alarm(120);  // a window that never maps ends the child instead of hanging it
  for (bool offscreen : {false, true}) {
    SCOPED_TRACE(offscreen ? "framebuffer object" : "the window's framebuffer");
    ResetTestControl();
    ForceOffscreenBackBuffer(offscreen);
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS parameters = SmallPresentParameters(true);
    parameters.BackBufferWidth = 0;
    parameters.BackBufferHeight = 0;
    parameters.hDeviceWindow = window;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                &parameters, &device),
              D3D_OK);
    EXPECT_EQ(RendersToWindow(device), !offscreen);
    ExpectPresentReachesTheWindow(device, client, true);
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
    DestroyWindow(window);
  }
  ResetTestControl();
}

TEST(WindowDeviceTest, PresentReachesTheWindowOfAnXServer) {
  if (std::getenv(kChildSwitch) != nullptr) {
    PresentUnderX();
    return;
  }
  if (!HasProgram("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  RunUnderXvfb(kChildSwitch, "WindowDeviceTest.PresentReachesTheWindowOfAnXServer");
}

}  // namespace
