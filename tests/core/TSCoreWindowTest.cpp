// The core's window, message pump and window procedure on the scripted
// window backend.
#include <cctype>
#include <string>

#include "TSCoreTestSupport.h"
#include "platform/window/Win32Window.h"

namespace {

// Checks TSCore against a scripted backend on which the test sets the screen size, foreground
// window, clock and platform events, so that results can be compared exactly. Some tests call
// WindowProc directly and read its result and the core's flags; others queue events or messages
// and let Update pump them. Tests that make a core per row give each its own ScriptedWindow,
// because a second Init on the same backend fails at the window class. The frame constants turn a
// client area into the outer rectangle: 640 by 480 becomes 646 by 505.
constexpr LONG kFrameLeft = 3, kFrameTop = 22, kFrameRight = 3, kFrameBottom = 3;

using TSCoreWindowTest = CoreTest;

TEST_F(TSCoreWindowTest, CreateCoreGivesOneReferenceAndRefusesANullOut) {
  // The caller gets only the general subfunction code; the cause, E_INVALIDARG, appears in the
  // log.
  EXPECT_EQ(CreateCore(nullptr), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("[CreateCore()] Error : \"Called function return E_INVALIDARG"));
  EXPECT_TRUE(log.Contains("Msg : 'Invalid Call/Param'"));
  EXPECT_EQ(Core()->GetRefCount(), 1u);
  EXPECT_STREQ(core->GetClassName().GetText(), "TSCore");
  // Both flags are already set before Init, while there is no window.
  EXPECT_TRUE(core->IsActive());
  EXPECT_TRUE(core->IsRunning());
  IObject* clone = nullptr;
  EXPECT_EQ(core->Clone(&clone), E_FAIL);
}

// A width below 320 or a height below 240 makes Init drop both values and use 640 by 480, so a
// good height does not survive a bad width. There is no upper limit at the screen size: a larger
// window is still centred and starts off screen.
TEST_F(TSCoreWindowTest, InitCentresTheClientAreaAndKeepsTheFramedRectangle) {
  struct Case {
    unsigned width, height;
    LONG clientWidth, clientHeight;
    int screenWidth, screenHeight;
  };
  const Case cases[] = {
      {319, 600, 640, 480, 1024, 768},      // too narrow: both replaced
      {800, 239, 640, 480, 1024, 768},      // too low: both replaced
      {320, 240, 320, 240, 1024, 768},      // the smallest size accepted
      {1600, 1200, 1600, 1200, 1024, 768},  // larger than the screen: negative offsets
  };
  ReleaseCore();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    ScriptedWindow fresh;
    fresh.SetScreenSize(c.screenWidth, c.screenHeight);
    ICore* made = nullptr;
    ASSERT_EQ(CreateCore(&made), 0);
    TSCore* tscore = static_cast<TSCore*>(made);
    ASSERT_EQ(made->Init(nullptr, "Sized", c.width, c.height), 0);
    // For 319 by 600 the client becomes 640 by 480, so left is (1024 - 640) / 2 = 192 and top is
    // (768 - 480) / 2 = 144; with the frame the saved rectangle is 189, 122, 835, 627. For 1600 by
    // 1200 the offsets are -288 and -216.
    LONG left = (c.screenWidth - c.clientWidth) / 2;
    LONG top = (c.screenHeight - c.clientHeight) / 2;
    const RECT& saved = tscore->GetSavedWindowRect();
    EXPECT_EQ(saved.left, left - kFrameLeft);
    EXPECT_EQ(saved.top, top - kFrameTop);
    EXPECT_EQ(saved.right, left + c.clientWidth + kFrameRight);
    EXPECT_EQ(saved.bottom, top + c.clientHeight + kFrameBottom);
    RECT outer;
    ASSERT_TRUE(GetWindowRect(tscore->GetWindow(), &outer));
    EXPECT_EQ(outer.left, saved.left);
    EXPECT_EQ(outer.top, saved.top);
    EXPECT_TRUE(fresh.IsVisible(tscore->GetWindow()));
    EXPECT_EQ(GetForegroundWindow(), tscore->GetWindow());
    made->Release();
  }
}

TEST_F(TSCoreWindowTest, InitWritesTheStartTimeAndASecondInitFailsAtTheClass) {
  ASSERT_EQ(InitCore(), 0);
  // "The mm/dd/yy At hh:mm:ss"
  const std::string prefix = "[TSCore::Init()] The ";
  size_t at = log.Text().find(prefix);
  ASSERT_NE(at, std::string::npos) << log.Text();
  // A 0 stands for any digit; the other characters, the line end included, must match exactly.
  const std::string shape = "00/00/00 At 00:00:00\n";
  std::string stamp = log.Text().substr(at + prefix.size(), shape.size());
  // substr returns fewer characters when the log ends early, and the loop below indexes stamp by
  // the length of shape.
  ASSERT_EQ(stamp.size(), shape.size());
  for (size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == '0') {
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(stamp[i]))) << stamp;
    } else {
      EXPECT_EQ(stamp[i], shape[i]) << stamp;
    }
  }
  HWND first = Window();
  // The minimum tracking size reached the layer when the window was made.
  EXPECT_EQ(scripted.MinimumClientSize(first).x, 328 - kFrameLeft - kFrameRight);
  // The backend holds the limit for the client area, so the frame is taken off: 328 - 6 = 322 wide
  // and 267 - 25 = 242 high.
  EXPECT_EQ(scripted.MinimumClientSize(first).y, 267 - kFrameTop - kFrameBottom);

  log.Clear();
  // The second Init stops at the class registration, before it makes a window, so the first window
  // stays the core's own.
  EXPECT_EQ(core->Init(nullptr, "Again", 800, 600), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("Called function return E_FAIL (0x80004005), Msg : 'RegisterClassEx()'"));
  EXPECT_EQ(Window(), first);
}

TEST_F(TSCoreWindowTest, AWindowThatCannotBeMadeFailsInit) {
  scripted.FailNextWindow();
  EXPECT_EQ(InitCore(), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("Msg : 'CreateWindowEx()'"));
  // A failed Init leaves no window handle behind, and the core can still be released normally in
  // TearDown.
  EXPECT_EQ(Window(), nullptr);
}

// One row: a message sent to the window procedure, the flag it starts from,
// and what it must do in each set-up.
struct ProcCase {
  const char* name;
  UINT message;
  WPARAM wParam;
  // Set through the menu loop messages before the row's own message is sent.
  bool activeBefore;
  bool activeAfter;
  bool runningAfter;
  // Also the result expected when no managers are attached: without a graphics manager the core
  // acts as windowed.
  LRESULT resultWindowed;
  LRESULT resultFullScreen;
  // The SetActive calls expected, in order; empty means that the input manager must not be called
  // at all.
  std::vector<bool> setActive;  // with an input manager attached
  int updateScreenMode;         // with a graphics manager attached
  // Copies of the row's message, with the same window and wParam, that must be left in the queue.
  int wakeUps;                  // posted activation wake-ups
  bool quit;                    // a WM_QUIT follows
};

enum class Mode { NoManagers, Windowed, FullScreen };

const char* ModeName(Mode mode) {
  switch (mode) {
    case Mode::NoManagers:
      return "no managers";
    case Mode::Windowed:
      return "windowed";
    case Mode::FullScreen:
      return "full screen";
  }
  return "";
}

TEST_F(TSCoreWindowTest, TheWindowProcedureFollowsItsTable) {
  // Three rules to keep when adding rows. WM_ACTIVATEAPP posts a wake-up only when it changes the
  // flag. The menu loop messages change the flag without telling the input manager, while the drag
  // messages do tell it. The blocked system commands are compared with the whole wParam, so
  // SC_MOVE with a low bit set gets the default handling even in full screen.
  const std::vector<ProcCase> cases = {
      {"minimised", WM_SIZE, SIZE_MINIMIZED, true, false, true, 0, 0, {false}, 0, 0, false},
      {"hidden by a maximised window", WM_SIZE, SIZE_MAXHIDE, true, false, true, 0, 0, {false}, 0, 0, false},
      {"restored", WM_SIZE, SIZE_RESTORED, false, true, true, 0, 0, {true}, 0, 0, false},
      {"maximised", WM_SIZE, SIZE_MAXIMIZED, false, true, true, 0, 0, {true}, 0, 0, false},
      {"deactivated", WM_ACTIVATEAPP, 0, true, false, true, 0, 0, {false}, 0, 1, false},
      {"activated", WM_ACTIVATEAPP, 1, false, true, true, 0, 0, {true}, 0, 1, false},
      {"activated while active", WM_ACTIVATEAPP, 1, true, true, true, 0, 0, {}, 0, 0, false},
      {"deactivated while inactive", WM_ACTIVATEAPP, 0, false, false, true, 0, 0, {}, 0, 0, false},
      {"cursor", WM_SETCURSOR, 0, true, true, true, TRUE, TRUE, {}, 0, 0, false},
      {"hit test", WM_NCHITTEST, 0, true, true, true, 0, HTCLIENT, {}, 0, 0, false},
      {"key menu", WM_SYSCOMMAND, SC_KEYMENU, true, true, true, 0, 1, {}, 0, 0, false},
      {"monitor power", WM_SYSCOMMAND, SC_MONITORPOWER, true, true, true, 0, 1, {}, 0, 0, false},
      {"move", WM_SYSCOMMAND, SC_MOVE, true, true, true, 0, 1, {}, 0, 0, false},
      {"size", WM_SYSCOMMAND, SC_SIZE, true, true, true, 0, 1, {}, 0, 0, false},
      {"maximise", WM_SYSCOMMAND, SC_MAXIMIZE, true, true, true, 0, 1, {}, 0, 0, false},
      {"move with the low bits set", WM_SYSCOMMAND, SC_MOVE | 2, true, true, true, 0, 0, {}, 0, 0, false},
      {"close command", WM_SYSCOMMAND, SC_CLOSE, true, true, true, 0, 0, {}, 0, 0, false},
      {"menu opens", WM_ENTERMENULOOP, 0, true, false, true, 0, 0, {}, 0, 0, false},
      {"menu closes", WM_EXITMENULOOP, 0, false, true, true, 0, 0, {}, 0, 0, false},
      {"drag starts", WM_ENTERSIZEMOVE, 0, true, false, true, 0, 0, {false}, 0, 0, false},
      {"drag ends", WM_EXITSIZEMOVE, 0, false, true, true, 0, 0, {true}, 1, 0, false},
      {"close", WM_CLOSE, 0, true, true, false, 0, 0, {}, 0, 0, true},
      {"destroy", WM_DESTROY, 0, true, true, false, 0, 0, {}, 0, 0, true},
      {"quit", WM_QUIT, 0, true, true, false, 0, 0, {}, 0, 0, true},
      {"other", WM_MOVE, 0, true, true, true, 0, 0, {}, 0, 0, false},
  };
  ReleaseCore();
  // NoManagers has to come first: input keeps pointing at the last manager made, and with the
  // record reset in each row ReleaseManagers would take that manager for a live one.
  for (Mode mode : {Mode::NoManagers, Mode::Windowed, Mode::FullScreen}) {
    for (const ProcCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << ModeName(mode));
      ScriptedWindow fresh;
      fresh.SetStarvedHandler([] { ADD_FAILURE() << "starved"; });
      // Cleared so that a row without managers reads a count of zero and not that of an earlier
      // row's graphics manager.
      graphics = nullptr;
      inputRecord = ManagerRecord();
      ASSERT_EQ(CreateCore(&core), 0);
      ASSERT_EQ(InitCore(), 0);
      if (mode != Mode::NoManagers) AttachManagers(mode == Mode::Windowed);
      // Drops what opening the window queued, so that the messages counted later come from the
      // row's message alone.
      TakeQueue();
      HWND window = Window();
      // Every flag starts from the row's value.
      if (c.activeBefore) {
        TSCore::WindowProc(window, WM_EXITMENULOOP, 0, 0);
      } else {
        TSCore::WindowProc(window, WM_ENTERMENULOOP, 0, 0);
      }
      ASSERT_EQ(core->IsActive(), c.activeBefore);

      LRESULT result = TSCore::WindowProc(window, c.message, c.wParam, 0);

      bool fullScreen = mode == Mode::FullScreen;
      EXPECT_EQ(result, fullScreen ? c.resultFullScreen : c.resultWindowed);
      EXPECT_EQ(core->IsActive(), c.activeAfter);
      EXPECT_EQ(core->IsRunning(), c.runningAfter);
      EXPECT_EQ(inputRecord.setActive, mode == Mode::NoManagers ? std::vector<bool>{} : c.setActive);
      EXPECT_EQ(graphics ? graphics->updateScreenModeCalls : 0, mode == Mode::NoManagers ? 0 : c.updateScreenMode);
      int wakeUps = 0;
      int quits = 0;
      // Sorts what is left in the queue: WM_QUIT is counted by itself, WM_DESTROY is passed over,
      // and anything else counts as a wake-up and must carry the row's window and wParam.
      for (const MSG& msg : TakeQueue()) {
        if (msg.message == WM_QUIT) {
          ++quits;
        } else if (msg.message != WM_DESTROY) {
          ++wakeUps;
          EXPECT_EQ(msg.hwnd, window);
          EXPECT_EQ(msg.wParam, c.wParam);
        }
      }
      EXPECT_EQ(wakeUps, c.wakeUps);
      EXPECT_EQ(quits, c.quit ? 1 : 0);
      if (c.message == WM_SETCURSOR) {
        // WM_SETCURSOR returns TRUE in each mode, but hides the pointer only in full screen.
        EXPECT_EQ(fresh.IsPointerVisible(), !fullScreen);
      }
      if (c.message == WM_CLOSE) {
        EXPECT_TRUE(fresh.IsDestroyed(window)) << "default handling destroys it";
      }
      // The managers go before the core, since the fake input manager's destructor still calls it.
      ReleaseManagers();
      ReleaseCore();
    }
  }
}

TEST_F(TSCoreWindowTest, TheMinimumTrackingSizeIsSet) {
  ASSERT_EQ(InitCore(), 0);
  MINMAXINFO limits = {};
  // The procedure receives the record as a pointer inside lParam and fills in the minimum size in
  // place.
  EXPECT_EQ(TSCore::WindowProc(Window(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits)), 0);
  EXPECT_EQ(limits.ptMinTrackSize.x, 328);
  EXPECT_EQ(limits.ptMinTrackSize.y, 267);
  EXPECT_EQ(TSCore::WindowProc(Window(), WM_GETMINMAXINFO, 0, 0), 0) << "no record, nothing written";
}

TEST_F(TSCoreWindowTest, AFailedReactionToTheEndOfADragStopsTheApplication) {
  struct Case {
    const char* name;
    HRESULT updateScreenMode;
    HRESULT setActive;
  };
  // One failure per row, so that each manager is shown to stop the application without help from
  // the other.
  const Case cases[] = {{"graphics", D3DERR_DEVICELOST, S_OK}, {"input", S_OK, E_FAIL}};
  ReleaseCore();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedWindow fresh;
    ASSERT_EQ(CreateCore(&core), 0);
    ASSERT_EQ(InitCore(), 0);
    AttachManagers(true);
    graphics->updateScreenModeResult = c.updateScreenMode;
    input->setActiveResult = c.setActive;
    // Empties the log of the start-up lines, so that the check for an empty text covers this one
    // message.
    log.Clear();
    TSCore::WindowProc(Window(), WM_EXITSIZEMOVE, 0, 0);
    EXPECT_FALSE(core->IsRunning());
    // The end of the drag sets the active flag even though a manager failed; only the running flag
    // reports the failure.
    EXPECT_TRUE(core->IsActive());
    EXPECT_EQ(log.Text(), "") << "the procedure reports nothing";
    ReleaseManagers();
    ReleaseCore();
  }
}

TEST_F(TSCoreWindowTest, QueuedDeactivationAndActivationDrainInOneUpdate) {
  ASSERT_EQ(InitCore(), 0);
  AttachManagers(true);
  ASSERT_EQ(core->Update(), 0);
  inputRecord.setActive.clear();
  // Should the copies flip the flag back and forth, destroying the window
  // empties the queue so the test ends with a failure, not a hang.
  input->onSetActive = [this] {
    // Two calls are expected, so a count above 20 can only mean that the flag keeps flipping.
    if (inputRecord.setActive.size() > 20) DestroyWindow(Window());
  };
  // Both arrive before the first copy is taken.
  PostMessageA(Window(), WM_ACTIVATEAPP, 0, 0);
  // Each change of the flag posts a copy of its message, so after these two the queue holds a copy
  // of the 0 and one of the 1 while the flag is true. Acting on the copied 0 would clear the flag
  // and post again without end; hence exactly one false and one true are expected below.
  PostMessageA(Window(), WM_ACTIVATEAPP, 1, 0);
  EXPECT_EQ(core->Update(), 0);
  EXPECT_TRUE(core->IsActive());
  EXPECT_EQ(inputRecord.setActive, (std::vector<bool>{false, true}));
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "the copies changed nothing and posted nothing";

  // Focus that flickers out and in on the platform, as X11 often reports.
  inputRecord.setActive.clear();
  scripted.PushFocus(Window(), false);
  scripted.PushFocus(Window(), true);
  EXPECT_EQ(core->Update(), 0);
  EXPECT_TRUE(core->IsActive());
  EXPECT_EQ(inputRecord.setActive, (std::vector<bool>{false, true}));
  // A starved wait is one that no message can end, so zero shows that Update did not block on an
  // empty queue.
  EXPECT_EQ(scripted.StarvedWaits(), 0);
}

TEST_F(TSCoreWindowTest, AnInactiveUpdateWaitsUntilAMessageReactivatesIt) {
  ASSERT_EQ(InitCore(), 0);
  AttachManagers(true);
  ASSERT_EQ(core->Update(), 0);
  struct Case {
    const char* name;
    WindowEventKind deactivate;
    WindowEventKind reactivate;
  };
  const Case cases[] = {{"minimised", WindowEventKind::Minimized, WindowEventKind::Restored},
                        {"clicked away", WindowEventKind::Focus, WindowEventKind::Focus}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A focus event needs a direction, which its kind does not give: both halves of the second row
    // are Focus, and the bool passed to PushFocus tells losing from gaining.
    if (c.deactivate == WindowEventKind::Focus) {
      scripted.PushFocus(Window(), false);
    } else {
      scripted.Push(c.deactivate, Window());
    }
    int waits = 0;
    // The hook runs while the core waits for a message, and queues the event that ends the wait.
    // By then the flag must already be cleared, and one wait has to be enough.
    scripted.SetWaitHook([&] {
      ++waits;
      EXPECT_FALSE(core->IsActive());
      if (c.reactivate == WindowEventKind::Focus) {
        scripted.PushFocus(Window(), true);
      } else {
        scripted.Push(c.reactivate, Window());
      }
      return true;
    });
    EXPECT_EQ(core->Update(), 0);
    // The hook refers to locals of this loop pass, so it is removed before they go out of scope.
    scripted.SetWaitHook(nullptr);
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(core->IsActive());
    EXPECT_EQ(GetForegroundWindow(), Window());
  }
  EXPECT_EQ(scripted.StarvedWaits(), 0);
}

TEST_F(TSCoreWindowTest, UpdateClearsTheActiveFlagWhenTheWindowIsNotInFront) {
  ASSERT_EQ(InitCore(), 0);
  scripted.SetForeground(nullptr);
  // Queued before Update, because a core that finds itself not in front waits for a message;
  // without this one the wait would starve and fail the test.
  scripted.PushFocus(Window(), true);
  EXPECT_EQ(core->Update(), 0);
  EXPECT_TRUE(core->IsActive());
  EXPECT_EQ(scripted.StarvedWaits(), 0);
}

TEST_F(TSCoreWindowTest, ClosingStopsTheApplicationWithOneQuitMessage) {
  ASSERT_EQ(InitCore(), 0);
  struct Case {
    const char* name;
    bool activeBefore;
  };
  for (const Case& c : {Case{"active", true}, Case{"inactive", false}}) {
    SCOPED_TRACE(c.name);
    ScriptedWindow fresh;
    ReleaseCore();
    ASSERT_EQ(CreateCore(&core), 0);
    ASSERT_EQ(InitCore(), 0);
    // With no window in front, Update treats the core as inactive and goes through its waiting
    // path.
    if (!c.activeBefore) fresh.SetForeground(nullptr);
    int quits = 0;
    fresh.Push(WindowEventKind::Close, Window());
    // The close path ends the pump: active by an empty queue, inactive by
    // the quit message.
    EXPECT_EQ(core->Update(), 0);
    EXPECT_FALSE(core->IsRunning());
    EXPECT_TRUE(fresh.IsDestroyed(Window()));
    // Update should have consumed the quit message, so this counts only a surplus one left behind.
    for (const MSG& msg : TakeQueue()) quits += msg.message == WM_QUIT ? 1 : 0;
    EXPECT_EQ(quits, 0) << "the one quit message was taken by Update";
    EXPECT_EQ(fresh.StarvedWaits(), 0);
    // A restore message normally makes the core active; here it must not bring the running flag
    // back.
    TSCore::WindowProc(Window(), WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_FALSE(core->IsRunning()) << "for good";
  }
}

// A windowed rectangle is stored only if its outer size is at least 320 by 240; otherwise the old
// one stays and the call still returns 0. Only full screen answers S_FALSE. Negative positions are
// fine: -40 to 280 is 320 wide and is stored, while 10 to 329 is 319 and is not. The inverted
// rectangle has a width of -500.
TEST_F(TSCoreWindowTest, SaveWindowRectKeepsOnlyUsableWindowedRectangles) {
  struct Case {
    const char* name;
    bool fullScreen;
    RECT outer;
    HRESULT result;
    bool stored;
  };
  const Case cases[] = {
      {"usable", false, {10, 20, 510, 420}, 0, true},
      {"smallest", false, {-40, -30, 280, 210}, 0, true},
      {"shrunk to 300 wide", false, {10, 20, 310, 420}, 0, false},
      {"one pixel too narrow", false, {10, 20, 329, 420}, 0, false},
      {"one pixel too low", false, {10, 20, 510, 259}, 0, false},
      {"inverted", false, {510, 420, 10, 20}, 0, false},
      {"full screen", true, {10, 20, 510, 420}, S_FALSE, false},
  };
  ReleaseCore();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedWindow fresh;
    ASSERT_EQ(CreateCore(&core), 0);
    ASSERT_EQ(InitCore(), 0);
    AttachManagers(!c.fullScreen);
    // A copy and not a reference, because SaveWindowRect may overwrite the core's rectangle before
    // the comparison.
    RECT before = Core()->GetSavedWindowRect();
    fresh.SetOuterRect(Window(), c.outer);
    EXPECT_EQ(core->SaveWindowRect(), c.result);
    const RECT& saved = Core()->GetSavedWindowRect();
    const RECT& expected = c.stored ? c.outer : before;
    EXPECT_EQ(saved.left, expected.left);
    EXPECT_EQ(saved.top, expected.top);
    EXPECT_EQ(saved.right, expected.right);
    EXPECT_EQ(saved.bottom, expected.bottom);
    ReleaseManagers();
    ReleaseCore();
  }
}

// A core without a graphics manager counts as windowed here, so it too is placed and shown; in
// full screen the call leaves both position and visibility alone.
TEST_F(TSCoreWindowTest, RestoreWindowRectPlacesTheWindowOnlyInWindowedMode) {
  struct Case {
    const char* name;
    bool attach;
    bool fullScreen;
    HRESULT result;
  };
  const Case cases[] = {
      {"no graphics", false, false, 0}, {"windowed", true, false, 0}, {"full screen", true, true, S_FALSE}};
  ReleaseCore();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedWindow fresh;
    ASSERT_EQ(CreateCore(&core), 0);
    ASSERT_EQ(InitCore(), 0);
    if (c.attach) AttachManagers(!c.fullScreen);
    const RECT moved = {0, 0, 400, 300};
    fresh.SetOuterRect(Window(), moved);
    // Hidden first, so that a visible window afterwards can only come from the restore.
    ShowWindow(Window(), SW_HIDE);
    EXPECT_EQ(core->RestoreWindowRect(), c.result);
    RECT outer;
    ASSERT_TRUE(GetWindowRect(Window(), &outer));
    // In full screen the window must still be where the test moved it.
    const RECT& expected = c.fullScreen ? moved : Core()->GetSavedWindowRect();
    EXPECT_EQ(outer.left, expected.left);
    EXPECT_EQ(outer.top, expected.top);
    EXPECT_EQ(outer.right, expected.right);
    EXPECT_EQ(outer.bottom, expected.bottom);
    EXPECT_EQ(fresh.IsVisible(Window()), !c.fullScreen) << "shown again";
    ReleaseManagers();
    ReleaseCore();
  }
}

TEST_F(TSCoreWindowTest, ADragEndsInOneSaveAndOneScreenReset) {
  ASSERT_EQ(InitCore(), 0);
  AttachManagers(true);
  // The reset places the window at the saved rectangle, as the graphics
  // manager does in windowed mode.
  ASSERT_EQ(core->Update(), 0);
  // Without this pause the placement of the new window could still count as part of a drag.
  scripted.AdvanceClock(ScriptedWindow::SizeMoveQuietNs());  // past the placement of the new window
  inputRecord.setActive.clear();
  RECT start;
  GetWindowRect(Window(), &start);
  // The event carries the client area's corner, so the frame is added to the outer corner before
  // the shift; the saved rectangle then moves by exactly 50 and 40.
  scripted.Push(WindowEventKind::Moved, Window(), start.left + kFrameLeft + 50, start.top + kFrameTop + 40);
  // The size is the client's as well: 700 by 500 is saved as 706 by 525.
  scripted.Push(WindowEventKind::Resized, Window(), 700, 500);
  EXPECT_EQ(core->Update(), 0);
  EXPECT_EQ(graphics->updateScreenModeCalls, 0) << "the drag goes on until moves are quiet";
  // Only the clock moves, with no new event; the next Update sees the quiet time as over and ends
  // the drag, which saves the rectangle and resets the screen once.
  scripted.AdvanceClock(ScriptedWindow::SizeMoveQuietNs());
  EXPECT_EQ(core->Update(), 0);
  EXPECT_TRUE(core->IsActive());
  EXPECT_EQ(graphics->updateScreenModeCalls, 1);
  // Inactive for the drag, active again with its size and at its end.
  EXPECT_EQ(inputRecord.setActive, (std::vector<bool>{false, true, true}));
  const RECT& saved = Core()->GetSavedWindowRect();
  EXPECT_EQ(saved.left, start.left + 50);
  EXPECT_EQ(saved.top, start.top + 40);
  EXPECT_EQ(saved.right - saved.left, 700 + kFrameLeft + kFrameRight);
  EXPECT_EQ(saved.bottom - saved.top, 500 + kFrameTop + kFrameBottom);

  // Putting the window back where it was saved is no new drag.
  ASSERT_EQ(core->RestoreWindowRect(), 0);
  // Reports the client corner that belongs to the saved rectangle, as a platform would after the
  // restore. The position is already known, so no drag may start.
  scripted.Push(WindowEventKind::Moved, Window(), saved.left + kFrameLeft, saved.top + kFrameTop);
  EXPECT_EQ(core->Update(), 0);
  // Gives a wrongly started drag the time to end, which would raise the count of screen resets to
  // 2.
  scripted.AdvanceClock(ScriptedWindow::SizeMoveQuietNs());
  EXPECT_EQ(core->Update(), 0);
  EXPECT_EQ(graphics->updateScreenModeCalls, 1);
  EXPECT_EQ(scripted.StarvedWaits(), 0);
}

}  // namespace
