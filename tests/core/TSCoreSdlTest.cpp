// The core on the real SDL backend (SDL's offscreen driver): events pushed
// into SDL reach the core's window procedure as the messages it acts on.
#include <csignal>
#include <optional>

#include "TSCoreTestSupport.h"
#include "platform/window/SdlWindowScope.h"
#include "platform/window/WindowHandle.h"
#include "platform/window/WindowTestControl.h"

namespace {

// Drives the core through SDL's own event queue: a test pushes window, key or quit events, lets
// Update carry them to the window procedure, then reads the core's flags and what the fake input
// manager recorded. SetUp opens the backend scope, then makes the core, its window and one input
// manager, and TearDown undoes this, so that a test may call the pair again to get a fresh core.
// No graphics manager is attached.
class TSCoreSdlTest : public testing::Test {
 protected:
  void SetUp() override {
    scope.emplace();
    SetInputCreator([this]() -> IInput* { return input = new FakeInput(&inputRecord); });
    ASSERT_EQ(CreateCore(&core), 0);
    ASSERT_EQ(core->Init(nullptr, "Tessaront SDL test", 640, 480), 0);
    IInput* made = nullptr;
    ASSERT_EQ(core->CreateInput(&made), 0);
    ASSERT_EQ(core->Update(), 0);  // what SDL reports about the new window
    inputRecord.setActive.clear();
  }

  void TearDown() override {
    // The input manager goes first: its destructor calls DetachManager and Release on the core,
    // which must still exist then.
    if (input != nullptr) input->Release();
    input = nullptr;
    while (core != nullptr && core->Release() != 0) {
    }
    core = nullptr;
    // The creator captures this fixture, so it must not stay installed after the fixture is gone.
    SetInputCreator(nullptr);
    scope.reset();
  }

  HWND Window() const { return static_cast<TSCore*>(core)->GetWindow(); }

  void Push(windowtest::PlatformEvent event) {
    ASSERT_TRUE(windowtest::PushWindowEvent(Window(), event)) << windowtest::SdlError();
  }

  std::optional<SdlWindowScope> scope;  // a fresh class table for each core
  LogCapture log;
  ICore* core = nullptr;
  ManagerRecord inputRecord;
  FakeInput* input = nullptr;
};

// Pushes no event: Init and the Update in SetUp have already produced the log line and the state
// checked here.
TEST_F(TSCoreSdlTest, AWindowWithoutFocusReportsCountsAsInFront) {
  EXPECT_TRUE(
      log.Contains("[TSCore::Init()] The video driver reports no focus: the window counts as the foreground "
                   "window\n"));
  EXPECT_EQ(GetForegroundWindow(), static_cast<TSCore*>(core)->GetWindow());
  EXPECT_TRUE(core->IsActive());
}

TEST_F(TSCoreSdlTest, FocusAndMinimiseEventsSwitchTheActiveFlag) {
  struct Case {
    const char* name;
    windowtest::PlatformEvent away;
    windowtest::PlatformEvent back;
  };
  const Case cases[] = {
      {"focus", windowtest::PlatformEvent::FocusLost, windowtest::PlatformEvent::FocusGained},
      {"minimise", windowtest::PlatformEvent::Minimized, windowtest::PlatformEvent::Restored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inputRecord.setActive.clear();
    // Both queued: the inactive core waits for the second in GetMessageA.
    Push(c.away);
    Push(c.back);
    EXPECT_EQ(core->Update(), 0);
    EXPECT_TRUE(core->IsActive());
    // The active flag would also be true if neither event had arrived; the recorded false and true
    // show that both were handled, in order.
    EXPECT_EQ(inputRecord.setActive, (std::vector<bool>{false, true}));
  }
}

TEST_F(TSCoreSdlTest, KeysGoToTheInputLayerWithoutDisturbingTheCore) {
  std::vector<WPARAM> keys;
  int listener = windowtest::AddKeyDownListener([&](WPARAM virtualKey) { keys.push_back(virtualKey); });
  ASSERT_TRUE(windowtest::PushKeyDown(Window(), VK_ESCAPE)) << windowtest::SdlError();
  EXPECT_EQ(core->Update(), 0);
  // The listener writes to the local vector, so it is removed before that vector goes out of
  // scope.
  windowtest::RemoveKeyDownListener(listener);
  EXPECT_EQ(keys, (std::vector<WPARAM>{VK_ESCAPE}));
  EXPECT_TRUE(core->IsActive());
  EXPECT_TRUE(core->IsRunning());
}

TEST_F(TSCoreSdlTest, ClosingOrQuittingStopsTheApplication) {
  enum class How { CloseWindow, Quit, TerminateSignal };
  struct Case {
    const char* name;
    How how;
  };
  const Case cases[] = {{"window closed", How::CloseWindow},
                        {"quit requested", How::Quit},
                        {"SIGTERM, through SDL's handler", How::TerminateSignal}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A stopped core does not run again, so each case replaces the fixture's core with a new one.
    TearDown();
    SetUp();
    ASSERT_TRUE(core->IsRunning());
    if (c.how == How::Quit) {
      ASSERT_TRUE(windowtest::PushQuit()) << windowtest::SdlError();
    } else if (c.how == How::TerminateSignal) {
      // raise returns only after the handler has run. SDL's handler turns the signal into a quit
      // request that Update picks up; with the default action the process would end here.
      raise(SIGTERM);
    } else {
      Push(windowtest::PlatformEvent::Close);
    }
    EXPECT_EQ(core->Update(), 0);
    EXPECT_FALSE(core->IsRunning());
    ASSERT_NE(GetSdlWindow(Window()), nullptr) << "kept for the graphics layer";
    EXPECT_FALSE(windowtest::IsShownBySdl(Window()));
  }
}

}  // namespace

namespace {

TEST(TSCoreSdlSizeTest, TheSmallestAcceptedSizeIsMadeAsAsked) {
  // SDL draws no frame, so the framed minimum drag size must not grow the
  // client area of a small window.
  SdlWindowScope scope;
  LogCapture log;
  ICore* core = nullptr;
  ASSERT_EQ(CreateCore(&core), 0);
  // The framed minimum is 328 by 267. Applied to this window without a frame, it would turn the
  // 320 by 240 asked for into 328 by 267.
  ASSERT_EQ(core->Init(nullptr, "Tessaront small window", 320, 240), 0);
  RECT client;
  ASSERT_TRUE(GetClientRect(static_cast<TSCore*>(core)->GetWindow(), &client));
  EXPECT_EQ(client.right - client.left, 320);
  EXPECT_EQ(client.bottom - client.top, 240);
  while (core->Release() != 0) {
  }
}

}  // namespace
