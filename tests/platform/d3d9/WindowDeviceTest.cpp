// A device on a window made by the window layer: the back buffer takes the
// client size, and Present reaches that window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "DeviceFixture.h"
#include "platform/window/Win32Window.h"
#include "platform/window/WindowHandle.h"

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

  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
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

}  // namespace
