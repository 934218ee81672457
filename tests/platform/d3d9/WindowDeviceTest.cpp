// A device on a window made by the window layer: the back buffer takes the
// client size, and Present reaches that window, on either back buffer.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kBlue = 0xFF0000FF;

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

// A window and a device on it whose back buffer takes the client size, on
// the back buffer `offscreen` asks for; the device is NULL when it could not be made.
struct WindowAndDevice {
  explicit WindowAndDevice(bool offscreen) {
    ResetTestControl();
    ForceOffscreenBackBuffer(offscreen);
    EnableGlErrorCheck(true);
    window = MakeWindow();
    if (window == nullptr) return;
    ShowWindow(window, SW_SHOW);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (d3d == nullptr) return;
    parameters = SmallPresentParameters(true);
    parameters.BackBufferWidth = 0;
    parameters.BackBufferHeight = 0;
    parameters.hDeviceWindow = window;
    d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                      &device);
  }
  ~WindowAndDevice() {
    if (quad != nullptr) quad->Release();
    if (device != nullptr) {
      EXPECT_EQ(device->Release(), 0u);
    }
    if (d3d != nullptr) {
      EXPECT_EQ(d3d->Release(), 0u);
    }
    if (window != nullptr) DestroyWindow(window);
    EXPECT_EQ(TakeGlErrors(), std::vector<std::string>{});
    ResetTestControl();
  }

  // One frame: the whole target cleared to `background` at depth 1, then the
  // left half in `left` at depth 0.5, tested against the cleared depth.
  void DrawAndPresentFrame(D3DCOLOR background = kBlue, D3DCOLOR left = kRed) {
    std::vector<ColorVertex> vertices = FullQuad(left, 0.5f);
    for (ColorVertex& v : vertices) v.x = v.x < 0.0f ? -1.0f : 0.0f;
    UINT bytes = static_cast<UINT>(vertices.size() * sizeof(ColorVertex));
    if (quad == nullptr) {
      ASSERT_EQ(device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &quad, nullptr), D3D_OK);
    }
    void* memory = nullptr;
    ASSERT_EQ(quad->Lock(0, 0, &memory, 0), D3D_OK);
    std::memcpy(memory, vertices.data(), bytes);
    ASSERT_EQ(quad->Unlock(), D3D_OK);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, background, 1.0f, 0),
              D3D_OK);
    device->SetStreamSource(0, quad, 0, sizeof(ColorVertex));
    device->SetFVF(kColorFvf);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    device->SetStreamSource(0, nullptr, 0, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }

  // The whole window as it shows, at its size on the X server.
  std::vector<D3DCOLOR> Shown() {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(GetSdlWindow(window), &width, &height);
    return ReadWindow(device, 0, 0, width, height);
  }

  HWND window = nullptr;
  IDirect3D9* d3d = nullptr;
  D3DPRESENT_PARAMETERS parameters{};
  IDirect3DDevice9* device = nullptr;
  IDirect3DVertexBuffer9* quad = nullptr;
};

struct ResizeCase {
  const char* name;
  int width;
  int height;
};

// Runs under Xvfb: the window is resized under the device before any Reset.
// The X server gives the window a framebuffer of the new size; until the
// application resets, Direct3D keeps the back buffer and stretches it over
// the window, as the framebuffer-object path does. A Reset to the new size
// takes the window's framebuffer again where it fits.
void ResizeUnderX() {
  alarm(120);
  const ResizeCase cases[] = {{"grown", 300, 220}, {"shrunk", 120, 90}};
  for (const ResizeCase& resize : cases) {
    SCOPED_TRACE(resize.name);
    std::vector<D3DCOLOR> stretched;  // what the framebuffer-object path shows, to compare with
    std::vector<D3DCOLOR> reset;
    for (bool offscreen : {true, false}) {
      SCOPED_TRACE(offscreen ? "framebuffer object" : "the window's framebuffer");
      WindowAndDevice run(offscreen);
      ASSERT_NE(run.device, nullptr);
      EXPECT_EQ(RendersToWindow(run.device), !offscreen);
      UINT oldWidth = run.parameters.BackBufferWidth;
      ASSERT_NO_FATAL_FAILURE(run.DrawAndPresentFrame());
      SDL_SetWindowSize(GetSdlWindow(run.window), resize.width, resize.height);
      SDL_PumpEvents();
      // The same frame again: the same clear, which must not be skipped.
      ASSERT_NO_FATAL_FAILURE(run.DrawAndPresentFrame());
      EXPECT_FALSE(RendersToWindow(run.device));
      std::vector<D3DCOLOR> shown = run.Shown();
      ASSERT_EQ(shown.size(), static_cast<size_t>(resize.width * resize.height));
      // The left half red over the window's whole height, the right half blue.
      int edge = static_cast<int>(oldWidth / 2) * resize.width / static_cast<int>(oldWidth);
      for (int y : {0, resize.height / 2, resize.height - 1}) {
        EXPECT_EQ(shown[y * resize.width], kRed) << "row " << y;
        EXPECT_EQ(shown[y * resize.width + edge - 2], kRed) << "row " << y;
        EXPECT_EQ(shown[y * resize.width + edge + 2], kBlue) << "row " << y;
        EXPECT_EQ(shown[y * resize.width + resize.width - 1], kBlue) << "row " << y;
      }
      if (offscreen) {
        stretched = shown;
      } else {
        EXPECT_TRUE(shown == stretched) << "the picture differs from the framebuffer object's";
      }

      run.parameters.BackBufferWidth = 0;
      run.parameters.BackBufferHeight = 0;
      ASSERT_EQ(run.device->Reset(&run.parameters), D3D_OK);
      EXPECT_EQ(run.parameters.BackBufferWidth, static_cast<UINT>(resize.width));
      EXPECT_EQ(RendersToWindow(run.device), !offscreen);
      ASSERT_NO_FATAL_FAILURE(run.DrawAndPresentFrame());
      shown = run.Shown();
      ASSERT_EQ(shown.size(), static_cast<size_t>(resize.width * resize.height));
      EXPECT_EQ(shown[resize.height / 2 * resize.width + resize.width / 4], kRed);
      EXPECT_EQ(shown[resize.height / 2 * resize.width + resize.width * 3 / 4], kBlue);
      if (offscreen) {
        reset = shown;
      } else {
        EXPECT_TRUE(shown == reset) << "the picture after Reset differs from the framebuffer object's";
      }
    }
  }
}

TEST(WindowDeviceTest, AWindowResizedBeforeResetShowsTheBackBufferStretched) {
  if (std::getenv(kChildSwitch) != nullptr) {
    ResizeUnderX();
    return;
  }
  if (!HasProgram("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  RunUnderXvfb(kChildSwitch, "WindowDeviceTest.AWindowResizedBeforeResetShowsTheBackBufferStretched");
}

// Runs under Xvfb on a 16-bit screen (5 bits of red, 6 of green, 5 of blue):
// the window's framebuffer cannot hold a D3DCOLOR exactly, so the device
// draws into a framebuffer object, which does.
void SixteenBitDisplayUnderX() {
  alarm(120);
  WindowAndDevice run(false);
  ASSERT_NE(run.device, nullptr);
  EXPECT_FALSE(RendersToWindow(run.device));
  constexpr D3DCOLOR kCleared = 0xFF804020;
  constexpr D3DCOLOR kDrawn = 0xFF336699;
  ASSERT_EQ(run.device->Clear(0, nullptr, D3DCLEAR_TARGET, kCleared, 1.0f, 0), D3D_OK);
  EXPECT_EQ(ReadPixel(run.device, 5, 5), kCleared);
  ASSERT_NO_FATAL_FAILURE(run.DrawAndPresentFrame(kCleared, kDrawn));
  int right = static_cast<int>(run.parameters.BackBufferWidth) - 5;
  EXPECT_EQ(ReadPixel(run.device, 5, 5), kDrawn);
  EXPECT_EQ(ReadPixel(run.device, right, 5), kCleared);
  // The window shows the frame as near as its 16 bits allow.
  std::vector<D3DCOLOR> shown = run.Shown();
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(ColorNear(kDrawn, shown[0], 8));
  EXPECT_TRUE(ColorNear(kCleared, shown[right], 8));
}

TEST(WindowDeviceTest, ASixteenBitDisplayTakesAFramebufferObjectThatReadsBackExactly) {
  if (std::getenv(kChildSwitch) != nullptr) {
    SixteenBitDisplayUnderX();
    return;
  }
  if (!HasProgram("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  RunUnderXvfb(kChildSwitch, "WindowDeviceTest.ASixteenBitDisplayTakesAFramebufferObjectThatReadsBackExactly", 16);
}

}  // namespace
