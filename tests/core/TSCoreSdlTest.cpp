// The core on the real SDL backend (SDL's offscreen driver): events pushed
// into SDL reach the core's window procedure as the messages it acts on.
#include <SDL.h>

#include <csignal>
#include <optional>

#include "TSCoreTestSupport.h"
#include "platform/window/SdlEventHub.h"
#include "platform/window/SdlWindowScope.h"
#include "platform/window/WindowHandle.h"

namespace {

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
    if (input != nullptr) input->Release();
    input = nullptr;
    while (core != nullptr && core->Release() != 0) {
    }
    core = nullptr;
    SetInputCreator(nullptr);
    scope.reset();
  }

  void Push(Uint8 windowEvent) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(GetSdlWindow(static_cast<TSCore*>(core)->GetWindow()));
    event.window.event = windowEvent;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }

  std::optional<SdlWindowScope> scope;  // a fresh class table for each core
  LogCapture log;
  ICore* core = nullptr;
  ManagerRecord inputRecord;
  FakeInput* input = nullptr;
};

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
    Uint8 away;
    Uint8 back;
  };
  const Case cases[] = {
      {"focus", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
      {"minimise", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inputRecord.setActive.clear();
    // Both queued: the inactive core waits for the second in GetMessageA.
    Push(c.away);
    Push(c.back);
    EXPECT_EQ(core->Update(), 0);
    EXPECT_TRUE(core->IsActive());
    EXPECT_EQ(inputRecord.setActive, (std::vector<bool>{false, true}));
  }
}

TEST_F(TSCoreSdlTest, KeysGoToTheInputLayerWithoutDisturbingTheCore) {
  std::vector<SDL_Keycode> keys;
  int listener = AddSdlEventListener([&](const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN) keys.push_back(event.key.keysym.sym);
  });
  SDL_Event event = {};
  event.type = SDL_KEYDOWN;
  event.key.windowID = SDL_GetWindowID(GetSdlWindow(static_cast<TSCore*>(core)->GetWindow()));
  event.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&event);
  EXPECT_EQ(core->Update(), 0);
  RemoveSdlEventListener(listener);
  EXPECT_EQ(keys, (std::vector<SDL_Keycode>{SDLK_ESCAPE}));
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
    TearDown();
    SetUp();
    ASSERT_TRUE(core->IsRunning());
    if (c.how == How::Quit) {
      SDL_Event quit = {};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    } else if (c.how == How::TerminateSignal) {
      raise(SIGTERM);
    } else {
      Push(SDL_WINDOWEVENT_CLOSE);
    }
    EXPECT_EQ(core->Update(), 0);
    EXPECT_FALSE(core->IsRunning());
    SDL_Window* sdlWindow = GetSdlWindow(static_cast<TSCore*>(core)->GetWindow());
    ASSERT_NE(sdlWindow, nullptr) << "kept for the graphics layer";
    EXPECT_EQ(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_SHOWN, 0u);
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
  ASSERT_EQ(core->Init(nullptr, "Tessaront small window", 320, 240), 0);
  RECT client;
  ASSERT_TRUE(GetClientRect(static_cast<TSCore*>(core)->GetWindow(), &client));
  EXPECT_EQ(client.right - client.left, 320);
  EXPECT_EQ(client.bottom - client.top, 240);
  while (core->Release() != 0) {
  }
}

}  // namespace
