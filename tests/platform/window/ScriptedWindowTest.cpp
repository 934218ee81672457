// The message layer on the scripted backend: queue order, the quit message,
// the close path, how platform events become messages, and the size-move
// notifications the layer makes up.
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/ScriptedWindow.h"
#include "platform/window/Win32Window.h"
#include "platform/window/WindowHandle.h"

namespace {

// One message as the window procedure got it. The window is left out, so lists from different
// windows compare equal.
struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Seen& other) const {
    return message == other.message && wParam == other.wParam && lParam == other.lParam;
  }
};

// Lets gtest print a readable list when two differ. The message is in hex, as the WM_ constants
// are usually written; std::dec then restores the stream for the parameters.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << "{0x" << std::hex << seen.message << ", " << std::dec << seen.wParam << ", " << seen.lParam << "}";
}

// Global because a window procedure is a plain function with no place for a pointer to the
// fixture.
std::vector<Seen> seen;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Answered but not recorded, so requests for the minimum size never show up in the expected
  // lists.
  if (message == WM_GETMINMAXINFO) {
    reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{328, 267};
  } else {
    seen.push_back(Seen{message, wParam, lParam});
  }
  // The default handling matters: it turns WM_CLOSE into the destruction that sends WM_DESTROY.
  return DefWindowProcA(window, message, wParam, lParam);
}

// The caption and sizing frame give the insets used throughout: 3 at the left, right and bottom
// and 22 at the top, so 6 in width and 25 in height.
constexpr DWORD kStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
// How long the clock must pass without a move or resize before a size-move ends. The tests step to
// one tick short of it and then over it, so it has to match the layer's own limit exactly.
constexpr LONGLONG kQuiet = 250000000;

class ScriptedWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    seen.clear();
    // A GetMessageA that nothing can satisfy would block for ever in a real program; here it fails
    // the test unless the test has announced it.
    scripted.SetStarvedHandler([this] {
      if (!expectStarving) ADD_FAILURE() << "a wait for a message that nothing can bring";
    });
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = "Scripted";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    // The outer size 646 by 505 leaves a client area of 640 by 480.
    window = CreateWindowExA(WS_EX_WINDOWEDGE, "Scripted", "Scripted", kStyle, 100, 50, 646, 505, GetDesktopWindow(),
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    // Soon after a placement, reports of moves count as its echoes. Without this step a test's
    // first Moved event could be swallowed.
    scripted.AdvanceClock(kQuiet);  // past the placement of the new window
    seen.clear();
  }

  // Dispatches everything waiting, as an active message loop does.
  std::vector<Seen> Drain() {
    // Starts afresh, so the result holds only what arrives during this drain. Messages sent
    // directly before it, as SetWindowPos does, must be checked in seen first.
    seen.clear();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    return seen;
  }

  ScriptedWindow scripted;
  HWND window = nullptr;
  bool expectStarving = false;
};

TEST_F(ScriptedWindowTest, ClassesAreRegisteredOnceAndWindowsNeedOne) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = RecordingProc;
  windowClass.lpszClassName = "Scripted";
  // The class from SetUp still holds the name, so a second registration returns 0.
  EXPECT_EQ(RegisterClassExA(&windowClass), 0) << "already registered";
  windowClass.lpszClassName = "Other";
  windowClass.lpfnWndProc = nullptr;
  EXPECT_EQ(RegisterClassExA(&windowClass), 0) << "no procedure";
  EXPECT_EQ(RegisterClassExA(nullptr), 0);
  // "Other" was refused above for its missing procedure, so no such class exists.
  EXPECT_EQ(CreateWindowExA(0, "Other", "", kStyle, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr), nullptr);
  // Makes the creation below fail although its class is registered, which separates this from the
  // unknown class.
  scripted.FailNextWindow();
  EXPECT_EQ(CreateWindowExA(0, "Scripted", "", kStyle, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetSdlWindow(window), nullptr);
  EXPECT_FALSE(IsForegroundAssumed());
}

TEST_F(ScriptedWindowTest, GeometryFollowsTheFrameModel) {
  // The frame is added around the client rectangle: left 10 - 3 = 7, top 40 - 22 = 18, right 330 +
  // 3 = 333 and bottom 280 + 3 = 283.
  RECT rect = {10, 40, 330, 280};
  ASSERT_TRUE(AdjustWindowRectEx(&rect, kStyle, FALSE, WS_EX_WINDOWEDGE));
  EXPECT_EQ(rect.left, 7);
  EXPECT_EQ(rect.top, 18);
  EXPECT_EQ(rect.right, 333);
  EXPECT_EQ(rect.bottom, 283);
  RECT popup = {10, 40, 330, 280};
  AdjustWindowRectEx(&popup, WS_POPUP, FALSE, 0);
  EXPECT_EQ(popup.left, 10) << "a window without caption or frame has no insets";

  RECT outer;
  ASSERT_TRUE(GetWindowRect(window, &outer));
  EXPECT_EQ(outer.left, 100);
  EXPECT_EQ(outer.right, 746);
  RECT client;
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  // The procedure's tracking minimum of 328 by 267 is an outer size, so the frame comes off: 322
  // by 242.
  EXPECT_EQ(scripted.MinimumClientSize(window).x, 328 - 6);
  EXPECT_EQ(scripted.MinimumClientSize(window).y, 267 - 25);

  // 200 by 100 is below that minimum on purpose.
  HWND small = CreateWindowExA(0, "Scripted", "", kStyle, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(GetWindowRect(small, &outer));
  EXPECT_EQ(outer.right - outer.left, 200) << "made as asked; the minimum only limits dragging";
  EXPECT_EQ(outer.bottom - outer.top, 100);

  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  scripted.SetScreenSize(800, 600);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
}

TEST_F(ScriptedWindowTest, PostedMessagesComeFirstAndQuitComesOnceWhenTheQueueIsEmpty) {
  // Two quit requests must still yield a single WM_QUIT, and although both precede everything else
  // it comes last.
  PostQuitMessage(3);
  PostQuitMessage(3);
  scripted.Push(WindowEventKind::Minimized, window);
  // Posted after the platform event but delivered before it: posted messages go first, then
  // events, then the quit.
  PostMessageA(window, WM_APP, 7, 8);
  MSG msg;
  std::vector<UINT> order;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(msg.message);
    if (msg.message == WM_QUIT) {
      EXPECT_EQ(msg.hwnd, nullptr);
      EXPECT_EQ(msg.wParam, 3u);
    }
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_APP, WM_SIZE, WM_QUIT}));
  // Only the window's messages reach its procedure; WM_QUIT goes nowhere.
  EXPECT_EQ(seen, (std::vector<Seen>{{WM_APP, 7, 8}, {WM_SIZE, SIZE_MINIMIZED, 0}}));

  PostQuitMessage(0);
  // GetMessageA returns 0 for WM_QUIT, which ends a usual message loop. Taking it uses up the
  // request, so the peek below finds nothing.
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(ScriptedWindowTest, AWaitThatNothingCanEndFailsInsteadOfBlocking) {
  expectStarving = true;
  MSG msg;
  // -1 is GetMessageA's error result, so a loop that only tests for non-zero would keep running on
  // it.
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), -1);
  EXPECT_EQ(scripted.StarvedWaits(), 1);

  int waits = 0;
  // The hook runs when a wait finds nothing. It pushes an event and returns true, so the wait
  // looks again and succeeds, and the starved count stays at 1.
  scripted.SetWaitHook([&] {
    ++waits;
    scripted.PushFocus(window, true);
    return true;
  });
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_ACTIVATEAPP);
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(scripted.StarvedWaits(), 1);
}

TEST_F(ScriptedWindowTest, ClosingDestroysTheWindowAndHidesIt) {
  EXPECT_TRUE(scripted.IsVisible(window));
  scripted.Push(WindowEventKind::Close, window);
  EXPECT_EQ(Drain(), (std::vector<Seen>{{WM_CLOSE, 0, 0}, {WM_DESTROY, 0, 0}}));
  EXPECT_TRUE(scripted.IsDestroyed(window));
  EXPECT_FALSE(scripted.IsVisible(window));
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  RECT rect;
  EXPECT_FALSE(GetWindowRect(window, &rect));
  EXPECT_FALSE(PostMessageA(window, WM_APP, 0, 0));
  EXPECT_FALSE(DestroyWindow(window));
  // The window is gone, so a Close aimed at it is dropped, and a Quit, which names no window,
  // finds none to close.
  scripted.Push(WindowEventKind::Close, window);
  scripted.Push(WindowEventKind::Quit, nullptr);
  EXPECT_TRUE(Drain().empty()) << "a destroyed window gets nothing more";
}

TEST_F(ScriptedWindowTest, PlatformEventsBecomeWindowMessages) {
  const LPARAM setCursor = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
  // The lParam of a key release: a repeat count of 1, bit 30 for "was down before" and bit 31 for
  // "is being released".
  const LPARAM released = (LPARAM{1} << 30) | (LPARAM{1} << 31) | 1;
  struct Case {
    const char* name;
    WindowEventKind kind;
    int x, y;
    bool flag;
    std::vector<Seen> messages;
  };
  // Quit takes the same path as closing. Hidden reads as minimised. Restored reports the current
  // client size of 640 by 480 although the event carries zeros, while Maximized takes its size
  // from the event and is wrapped in a complete size-move.
  const std::vector<Case> cases = {
      {"quit", WindowEventKind::Quit, 0, 0, false, {{WM_CLOSE, 0, 0}, {WM_DESTROY, 0, 0}}},
      {"focus lost", WindowEventKind::Focus, 0, 0, false, {{WM_ACTIVATEAPP, 0, 0}}},
      {"focus gained", WindowEventKind::Focus, 0, 0, true, {{WM_ACTIVATEAPP, 1, 0}}},
      {"minimised", WindowEventKind::Minimized, 0, 0, false, {{WM_SIZE, SIZE_MINIMIZED, 0}}},
      {"hidden from outside", WindowEventKind::Hidden, 0, 0, false, {{WM_SIZE, SIZE_MINIMIZED, 0}}},
      {"restored", WindowEventKind::Restored, 0, 0, false, {{WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480)}}},
      {"maximised",
       WindowEventKind::Maximized,
       1018,
       743,
       false,
       {{WM_ENTERSIZEMOVE, 0, 0}, {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1018, 743)}, {WM_EXITSIZEMOVE, 0, 0}}},
      {"pointer", WindowEventKind::Pointer, 0, 0, false, {{WM_SETCURSOR, reinterpret_cast<WPARAM>(window), setCursor}}},
      {"key down", WindowEventKind::Key, 0, 0, true, {{WM_KEYDOWN, VK_ESCAPE, 1}}},
      {"key up", WindowEventKind::Key, 0, 0, false, {{WM_KEYUP, VK_ESCAPE, released}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own backend and window, so a window destroyed or a focus changed by one
    // case does not carry over to the next.
    ScriptedWindow fresh;
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = "Fresh";
    RegisterClassExA(&windowClass);
    HWND target = CreateWindowExA(0, "Fresh", "", kStyle, 0, 0, 646, 505, nullptr, nullptr, nullptr, nullptr);
    if (c.kind == WindowEventKind::Focus) {
      // Sets the opposite state first, so that the event is a real change of focus.
      fresh.SetForeground(c.flag ? nullptr : target);
      fresh.PushFocus(target, c.flag);
    } else if (c.kind == WindowEventKind::Key) {
      fresh.PushKey(target, VK_ESCAPE, c.flag);
    } else {
      fresh.Push(c.kind, c.kind == WindowEventKind::Quit ? nullptr : target, c.x, c.y);
    }
    std::vector<Seen> got = Drain();
    std::vector<Seen> expected = c.messages;
    // The table was built with the fixture's window as the WM_SETCURSOR parameter; this puts in
    // the one made for the case.
    for (Seen& s : expected) {
      if (s.message == WM_SETCURSOR) s.wParam = reinterpret_cast<WPARAM>(target);
    }
    EXPECT_EQ(got, expected);
    if (c.kind == WindowEventKind::Focus) {
      EXPECT_EQ(GetForegroundWindow(), c.flag ? target : nullptr);
    }
  }
}

TEST_F(ScriptedWindowTest, OutsideMovesAndSizesMakeOneSizeMoveThatEndsWhenQuiet) {
  // Positions in these events and in WM_MOVE are those of the client area: 203, 172 less the
  // frame's 3 and 22 puts the outer corner at 200, 150. A client size of 500 by 400 makes the
  // outer size 506 by 425, hence 706 and 575.
  scripted.Push(WindowEventKind::Moved, window, 203, 172);
  scripted.Push(WindowEventKind::Resized, window, 500, 400);
  EXPECT_EQ(Drain(), (std::vector<Seen>{{WM_ENTERSIZEMOVE, 0, 0},
                                        {WM_MOVE, 0, MAKELPARAM(203, 172)},
                                        {WM_SIZE, SIZE_RESTORED, MAKELPARAM(500, 400)}}));
  RECT outer;
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.left, 200);
  EXPECT_EQ(outer.top, 150);
  EXPECT_EQ(outer.right, 706);
  EXPECT_EQ(outer.bottom, 575);

  // The move arrives one tick before the limit and restarts the count. Another kQuiet - 1
  // therefore brings nothing, and the single tick after it ends the size-move.
  scripted.AdvanceClock(kQuiet - 1);
  scripted.Push(WindowEventKind::Moved, window, 213, 172);
  EXPECT_EQ(Drain(), (std::vector<Seen>{{WM_MOVE, 0, MAKELPARAM(213, 172)}})) << "still the same drag";
  scripted.AdvanceClock(kQuiet - 1);
  EXPECT_TRUE(Drain().empty());
  scripted.AdvanceClock(1);
  EXPECT_EQ(Drain(), (std::vector<Seen>{{WM_EXITSIZEMOVE, 0, 0}}));
  EXPECT_FALSE(scripted.InSizeMove());

  // A report of the geometry the window already has is no move at all.
  scripted.Push(WindowEventKind::Moved, window, 213, 172);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(ScriptedWindowTest, AWaitDuringASizeMoveLastsUntilItsEnd) {
  scripted.Push(WindowEventKind::Resized, window, 500, 400);
  MSG msg;
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_ENTERSIZEMOVE);
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_SIZE);
  // Nothing is queued now, but an open size-move will end by itself, so the wait advances the
  // scripted clock by exactly kQuiet and returns the exit message instead of starving.
  LONGLONG before = scripted.Clock();
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_EXITSIZEMOVE);
  EXPECT_EQ(scripted.Clock() - before, kQuiet);
  EXPECT_EQ(scripted.StarvedWaits(), 0);
}

TEST_F(ScriptedWindowTest, OwnPlacementsReadBackExactlyAndTheirEchoesAreNoSizeMove) {
  const RECT placed = {120, 80, 620, 480};
  ASSERT_TRUE(SetWindowPos(window, HWND_NOTOPMOST, placed.left, placed.top, 500, 400, SWP_SHOWWINDOW));
  RECT outer;
  ASSERT_TRUE(GetWindowRect(window, &outer));
  EXPECT_EQ(outer.left, placed.left);
  EXPECT_EQ(outer.top, placed.top);
  EXPECT_EQ(outer.right, placed.right);
  EXPECT_EQ(outer.bottom, placed.bottom);
  // The window procedure was called from inside SetWindowPos, so the message is in seen without a
  // drain. The client size is 500 - 6 by 400 - 25.
  EXPECT_EQ(seen, (std::vector<Seen>{{WM_SIZE, SIZE_RESTORED, MAKELPARAM(494, 375)}})) << "sent at once";

  // The platform's reports of that placement, exact or shifted by a window
  // manager, are echoes.
  scripted.Push(WindowEventKind::Moved, window, 123, 102);
  scripted.Push(WindowEventKind::Resized, window, 494, 375);
  scripted.Push(WindowEventKind::Moved, window, 125, 130);
  EXPECT_TRUE(Drain().empty());
  EXPECT_FALSE(scripted.InSizeMove());
  // The shifted echo at 125, 130 must not change the stored place either: the program reads back
  // what it set.
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.left, placed.left);

  SetWindowPos(window, HWND_NOTOPMOST, placed.left, placed.top, 500, 400, SWP_SHOWWINDOW);
  EXPECT_TRUE(Drain().empty()) << "the same place again sends nothing";

  // Once the quiet time has passed, a report of another place counts as a move from outside again.
  scripted.AdvanceClock(kQuiet);
  scripted.Push(WindowEventKind::Moved, window, 300, 300);
  EXPECT_EQ(Drain(), (std::vector<Seen>{{WM_ENTERSIZEMOVE, 0, 0}, {WM_MOVE, 0, MAKELPARAM(300, 300)}}));
}

TEST_F(ScriptedWindowTest, TheCursorCounterAndSetCursorDecideThePointer) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  EXPECT_NE(arrow, nullptr);
  // The counter starts at 0 and the pointer shows while it is 0 or more, so one FALSE hides it and
  // one TRUE brings it back.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_FALSE(scripted.IsPointerVisible());
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_TRUE(scripted.IsPointerVisible());
  SetCursor(nullptr);
  EXPECT_FALSE(scripted.IsPointerVisible());
  EXPECT_EQ(ShowCursor(TRUE), 1);
  EXPECT_FALSE(scripted.IsPointerVisible()) << "SetCursor(NULL) hides it whatever the counter";
  // Default handling of WM_SETCURSOR shows the class cursor again.
  EXPECT_EQ(DefWindowProcA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), 0), TRUE);
  // The counter is still 1 from above, so restoring the class cursor is all it takes to show the
  // pointer.
  EXPECT_TRUE(scripted.IsPointerVisible());
}

}  // namespace
