// The whole demo on the real device (SDL offscreen) with scripted input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dinput/ScriptedInput.h"
#include "platform/window/SdlWindowScope.h"
#include "platform/window/Win32Window.h"
#include "sample/Sample.h"
#include "sample/SampleState.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// Fixture that puts the sample's global state, window system, working directory, scripted input
// and log capture in place for each test. Members are destroyed in reverse order, so the log and
// the input go before the directory, and TearDown ends the window scope while both still exist.
class SampleRunTest : public testing::Test {
 protected:
  void SetUp() override {
    // The state lives outside the fixture, so without this reset a test would inherit whatever the
    // previous one toggled.
    TheSampleState() = SampleState();
    windows.emplace();
    // Each test has a working directory of its own, so data one test
    // provides is missing for the next.
    directory.Enter();
  }
  void TearDown() override { windows.reset(); }

  // The sample finds its files under ./data/.
  void ProvideData() {
    // The overload taking an error code does not throw when the link exists already. The relative
    // name "data" resolves against the directory SetUp entered, so the link lands there.
    std::error_code alreadyThere;
    std::filesystem::create_directory_symlink(TS_BUILD_DIR "/data", "data", alreadyThere);
  }

  // Asserts that the lines appear in this order.
  void ExpectInOrder(const std::vector<std::string>& lines) {
    // End of the previous match. Searching from here makes a text listed twice match two separate
    // places in the log.
    size_t at = 0;
    for (const std::string& line : lines) {
      size_t found = log.Text().find(line, at);
      // Stops this helper at the first gap, before npos could enter the sum below. The calling
      // test itself goes on.
      ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line;
      at = found + line.size();
    }
  }

  TempDir directory;
  std::optional<SdlWindowScope> windows;
  ScriptedInput input;
  LogCapture log;
};

// ProvideData is not called, so the park model cannot be found and start-up has to undo itself
// before the main loop.
TEST_F(SampleRunTest, MissingParkFailsStartUp) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunSample(), -1);
  testing::internal::GetCapturedStdout();
  ExpectInOrder({"Create Geometries...", "Type : '3ds'; Command : './data/park.3ds'",
                 "Msg : 'Initialisation of Tessaront failed'", "Tessaront Engine correctly shutdown"});
  EXPECT_FALSE(log.Contains("Main Loop..."));
  EXPECT_FALSE(log.Contains("not detached"));
}

TEST_F(SampleRunTest, RunsFramesUntilEscape) {
  ProvideData();
  SampleObjects objects;
  testing::internal::CaptureStdout();
  ASSERT_EQ(SampleStartUp(objects), S_OK) << log.Text();
  SampleClock clock;
  EXPECT_EQ(SampleMainLoop(objects, clock,
                           [this](unsigned frames) {
                             // The key stays down for the following frames, so the loop also has
                             // to run with the changed setting.
                             if (frames == 1) input.SetKey(DIK_S, true);  // shadows off on the way
                             if (frames == 5) input.SetKey(DIK_ESCAPE, true);
                           }),
            S_OK);
  // Escape goes down when the count is 5 and the count stays there: the iteration that reads the
  // key adds no frame.
  EXPECT_EQ(clock.renderedFrames, 5u);
  SampleShutDown(objects, clock);
  testing::internal::GetCapturedStdout();
  ExpectInOrder({"Create Core Engine...", "Create Graphics Engine...", "Create Input Engine...", "Create Geometries...",
                 "Main Loop...", "Average FPS == ", "End Of the App; Release...", "Input Engine correctly shutdown",
                 "Tessaront Engine correctly shutdown", "[main()] EOF"});
  EXPECT_FALSE(log.Contains("Error : ")) << log.Text();
  EXPECT_FALSE(log.Contains("IInput failed to create all devices"));
}

TEST_F(SampleRunTest, ClosingTheWindowEndsTheLoopWithoutAnError) {
  ProvideData();
  SampleObjects objects;
  testing::internal::CaptureStdout();
  ASSERT_EQ(SampleStartUp(objects), S_OK) << log.Text();
  SampleClock clock;
  EXPECT_EQ(SampleMainLoop(objects, clock,
                           [](unsigned frames) {
                             // Posting only queues the message. The loop has to fetch it on a
                             // later iteration, which is why the expected count is one above 3.
                             if (frames == 3) PostMessageA(GetForegroundWindow(), WM_CLOSE, 0, 0);
                           }),
            S_OK);
  // The iteration that takes the close message still draws its frame.
  EXPECT_EQ(clock.renderedFrames, 4u);
  SampleShutDown(objects, clock);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(log.Contains("Error in the Main Loop"));
  EXPECT_TRUE(log.Contains("Tessaront Engine correctly shutdown"));
}

TEST_F(SampleRunTest, AMissingInputDeviceFailsStartUp) {
  ProvideData();
  // The data is in place, so the scripted failure of the mouse device is what stops start-up.
  input.Fail("Mouse.CreateDevice", E_FAIL);
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunSample(), -1);
  testing::internal::GetCapturedStdout();
  ExpectInOrder({"IDirectInput8::CreateDevice() failed for the Mouse !", "Initialisation of Tessaront failed",
                 "Input Engine correctly shutdown", "Tessaront Engine correctly shutdown"});
}

// Shuts down objects that were never started, with a clock that counted no frame. The average must
// come out as a plain zero and not as the result of dividing by zero.
TEST_F(SampleRunTest, NoFrameDrawnAveragesZero) {
  SampleObjects objects;
  SampleClock clock;
  testing::internal::CaptureStdout();
  SampleShutDown(objects, clock);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(log.Contains("[main()] Average FPS == 0.000000\n"));
}

}  // namespace
