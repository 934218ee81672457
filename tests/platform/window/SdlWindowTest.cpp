// The SDL backend under SDL's offscreen driver: real SDL windows that can
// take an OpenGL context, and SDL events reaching the window procedure.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/Win32Window.h"
#include "platform/window/WindowHandle.h"

namespace {

struct Received {
  UINT message;
  WPARAM wParam;
};

std::vector<Received>* received = nullptr;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (received != nullptr) received->push_back(Received{message, wParam});
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow(const char* className, int x, int y, int width, int height) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = RecordingProc;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = className;
  RegisterClassExA(&windowClass);  // a class left from an earlier test stays usable
  return CreateWindowExA(WS_EX_WINDOWEDGE, className, "Window test", WS_POPUP | WS_CAPTION | WS_THICKFRAME, x, y, width,
                         height, GetDesktopWindow(), nullptr, GetModuleHandleA(nullptr), nullptr);
}

TEST(SdlWindowTest, WindowsCarryAnOpenGlCapableResizableSdlWindow) {
  HWND window = MakeWindow("SdlWindowTest", 10, 20, 400, 300);
  ASSERT_NE(window, nullptr);
  SDL_Window* sdlWindow = GetSdlWindow(window);
  ASSERT_NE(sdlWindow, nullptr);
  Uint32 flags = SDL_GetWindowFlags(sdlWindow);
  EXPECT_NE(flags & SDL_WINDOW_OPENGL, 0u);
  EXPECT_NE(flags & SDL_WINDOW_RESIZABLE, 0u);
  int major = 0, minor = 0, stencil = 0;
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
  EXPECT_EQ(major, 2);
  EXPECT_EQ(minor, 1);

  SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
  ASSERT_NE(context, nullptr) << SDL_GetError();
  SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
  EXPECT_GE(stencil, 8);
  SDL_GL_DeleteContext(context);

  RECT client;
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, 400);
  EXPECT_EQ(client.bottom, 300);
  RECT outer;
  ASSERT_TRUE(GetWindowRect(window, &outer));
  EXPECT_EQ(outer.left, 10);
  EXPECT_EQ(outer.top, 20);
  EXPECT_EQ(outer.right, 410);
  EXPECT_EQ(outer.bottom, 320);

  ShowWindow(window, SW_SHOWDEFAULT);
  EXPECT_NE(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_SHOWN, 0u);
  EXPECT_TRUE(DestroyWindow(window));
  // Hidden, not destroyed: a GL context on it can still be released.
  EXPECT_EQ(GetSdlWindow(window), sdlWindow);
  EXPECT_EQ(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_SHOWN, 0u);
  EXPECT_FALSE(GetClientRect(window, &client));
}

}  // namespace
