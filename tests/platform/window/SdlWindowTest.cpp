// The SDL backend under SDL's offscreen driver: real SDL windows that can
// take an OpenGL context, and SDL events reaching the window procedure.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/SdlEventHub.h"
#include "platform/window/SdlWindowScope.h"
#include "platform/window/Win32Window.h"
#include "platform/window/WindowHandle.h"

namespace {

// lParam is left out, so the expected lists below compare the message number and wParam alone.
struct Received {
  UINT message;
  WPARAM wParam;
  bool operator==(const Received& other) const { return message == other.message && wParam == other.wParam; }
};

// gtest prints mismatches through this. Hex is switched back to decimal before wParam, so a close
// reads {0x10, 0}.
std::ostream& operator<<(std::ostream& out, const Received& r) {
  return out << "{0x" << std::hex << r.message << ", " << std::dec << r.wParam << "}";
}

// A window procedure gets no pointer to the test, so the list is reached through this global. It
// is null except while Pump runs, which keeps messages from window creation out of the results.
std::vector<Received>* received = nullptr;

// Records before the default handling. That handling of WM_CLOSE destroys the window and re-enters
// this procedure, so the list reads WM_CLOSE, then WM_DESTROY.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (received != nullptr) received->push_back(Received{message, wParam});
  return DefWindowProcA(window, message, wParam, lParam);
}

// The class registration result is ignored because tests share class names; a real failure shows
// up as a null handle, which the callers assert on.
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
  // The two version attributes are values requested for a later context, so they can be read
  // before one exists. The stencil size is read from the current context and has to wait for
  // SDL_GL_CreateContext.
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
  EXPECT_EQ(major, 2);
  EXPECT_EQ(minor, 1);

  SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
  ASSERT_NE(context, nullptr) << SDL_GetError();
  SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
  EXPECT_GE(stencil, 8);
  SDL_GL_DeleteContext(context);

  // Despite the caption and thick frame styles, client and outer size agree: 10 + 400 = 410 and 20
  // + 300 = 320, with nothing added for a border.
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
  // For the window API the handle is dead, although its SDL window can still be looked up.
  EXPECT_FALSE(GetClientRect(window, &client));
}

// SDL events name their window by ID, so the handle must still resolve to an SDL window here. The
// data fields stay zero.
SDL_Event WindowEvent(HWND window, Uint8 event) {
  SDL_Event sdlEvent = {};
  sdlEvent.type = SDL_WINDOWEVENT;
  sdlEvent.window.windowID = SDL_GetWindowID(GetSdlWindow(window));
  sdlEvent.window.event = event;
  return sdlEvent;
}

// Only the keycode is filled in; scancode, modifiers and repeat stay zero, so the virtual key has
// to come from keysym.sym, as SDLK_s gives 'S'.
SDL_Event KeyEvent(HWND window, Uint32 type, SDL_Keycode key) {
  SDL_Event sdlEvent = {};
  sdlEvent.type = type;
  sdlEvent.key.windowID = SDL_GetWindowID(GetSdlWindow(window));
  sdlEvent.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  sdlEvent.key.keysym.sym = key;
  return sdlEvent;
}

class SdlEventTest : public testing::Test {
 protected:
  // Draining the queue here keeps start-up events out of the first list a test compares. A failed
  // assertion in SetUp makes gtest skip the test body.
  void SetUp() override {
    window = MakeWindow("SdlEventTest", 100, 100, 640, 480);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    Pump();  // what SDL itself reports about the new window
  }
  void TearDown() override { received = nullptr; }

  // Drains the queue for all windows of the thread and returns what the procedure saw meanwhile.
  // The global points at a local vector, so it must be cleared before returning.
  std::vector<Received> Pump() {
    std::vector<Received> messages;
    received = &messages;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    received = nullptr;
    return messages;
  }

  // As a member it is constructed before SetUp makes the window and destroyed after TearDown, so
  // it spans the window's whole use.
  SdlWindowScope scope;
  HWND window = nullptr;
};

TEST_F(SdlEventTest, AShownWindowIsTheForegroundWindowWhenTheDriverHasNoFocus) {
  // Checks the premise first: without assumed focus, the foreground window would depend on what
  // the driver reports.
  ASSERT_TRUE(IsForegroundAssumed());
  EXPECT_EQ(GetForegroundWindow(), window);
}

TEST_F(SdlEventTest, PushedEventsReachTheProcedureAsTheirMessages) {
  struct Case {
    const char* name;
    SDL_Event event;
    std::vector<Received> messages;
    HWND foreground;
  };
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  // The events are built up front because they need the window's ID. The cases then share one
  // window and depend on their order: focus lost leaves no foreground window, focus gained
  // restores it, and after close a quit finds nothing left to close.
  const std::vector<Case> cases = {
      {"key down", KeyEvent(window, SDL_KEYDOWN, SDLK_ESCAPE), {{WM_KEYDOWN, VK_ESCAPE}}, window},
      {"key up", KeyEvent(window, SDL_KEYUP, SDLK_F1), {{WM_KEYUP, VK_F1}}, window},
      {"letter", KeyEvent(window, SDL_KEYDOWN, SDLK_s), {{WM_KEYDOWN, 'S'}}, window},
      {"focus lost", WindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST), {{WM_ACTIVATEAPP, 0}}, nullptr},
      {"focus gained", WindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED), {{WM_ACTIVATEAPP, 1}}, window},
      {"minimised", WindowEvent(window, SDL_WINDOWEVENT_MINIMIZED), {{WM_SIZE, SIZE_MINIMIZED}}, window},
      {"pointer enters",
       WindowEvent(window, SDL_WINDOWEVENT_ENTER),
       {{WM_SETCURSOR, reinterpret_cast<WPARAM>(window)}},
       window},
      {"close", WindowEvent(window, SDL_WINDOWEVENT_CLOSE), {{WM_CLOSE, 0}, {WM_DESTROY, 0}}, nullptr},
      {"quit after close", quit, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SDL_PushEvent takes a non-const pointer, hence the copy. It returns 1 when queued, 0 when
    // filtered out and a negative value on error.
    SDL_Event event = c.event;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    EXPECT_EQ(Pump(), c.messages);
    EXPECT_EQ(GetForegroundWindow(), c.foreground);
  }
}

// With a window still open, a quit produces the same pair of messages as that window's own close
// event.
TEST_F(SdlEventTest, QuitClosesTheWindow) {
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(Pump(), (std::vector<Received>{{WM_CLOSE, 0}, {WM_DESTROY, 0}}));
  EXPECT_EQ(SDL_GetWindowFlags(GetSdlWindow(window)) & SDL_WINDOW_SHOWN, 0u);
}

// The user event has no window message, so Pump returns just the key, while the listener sees both
// in the order they were pushed.
TEST_F(SdlEventTest, EveryEventTakenIsOfferedToTheHub) {
  std::vector<Uint32> offered;
  int listener = AddSdlEventListener([&](const SDL_Event& event) { offered.push_back(event.type); });
  SDL_Event user = {};
  user.type = SDL_USEREVENT;
  SDL_Event key = KeyEvent(window, SDL_KEYDOWN, SDLK_SPACE);
  SDL_PushEvent(&user);
  SDL_PushEvent(&key);
  EXPECT_EQ(Pump(), (std::vector<Received>{{WM_KEYDOWN, VK_SPACE}}));
  // The listener captures the local vector by reference and must be gone before the vector is.
  RemoveSdlEventListener(listener);
  EXPECT_EQ(offered, (std::vector<Uint32>{SDL_USEREVENT, SDL_KEYDOWN}));
}

TEST_F(SdlEventTest, PlacementsReadBackExactlyWithoutASizeMove) {
  // The right and bottom edges follow from position plus size: 40 + 500 = 540 and 30 + 400 = 430.
  ASSERT_TRUE(SetWindowPos(window, HWND_NOTOPMOST, 40, 30, 500, 400, SWP_SHOWWINDOW));
  RECT outer;
  ASSERT_TRUE(GetWindowRect(window, &outer));
  EXPECT_EQ(outer.left, 40);
  EXPECT_EQ(outer.top, 30);
  EXPECT_EQ(outer.right, 540);
  EXPECT_EQ(outer.bottom, 430);
  int width = 0, height = 0;
  SDL_GetWindowSize(GetSdlWindow(window), &width, &height);
  EXPECT_EQ(width, 500);
  EXPECT_EQ(height, 400);
  // Other messages are accepted; WM_ENTERSIZEMOVE would mean the program's own placement was taken
  // for a user dragging the window.
  for (const Received& r : Pump()) {
    EXPECT_NE(r.message, WM_ENTERSIZEMOVE) << "SDL's report of the placement is its echo";
  }
}

}  // namespace
