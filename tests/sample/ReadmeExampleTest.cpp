// The README's example of using the engine, built from README.md, run on the
// real device (SDL offscreen) for a few frames and then asked to quit, so that
// the example cannot fall behind what the engine does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/d3d9/D3D9TestControl.h"
#include "platform/window/SdlWindowScope.h"
#include "platform/window/WindowTestControl.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

int RunPark();

namespace {

TEST(ReadmeExampleTest, DrawsFramesUntilQuit) {
  TempDir directory;
  directory.Enter();
  std::filesystem::create_directory_symlink(TS_BUILD_DIR "/data", "data");
  SdlWindowScope windows;
  LogCapture log;
  // One idle peek for each pass of the example's loop: the quit comes at the
  // pass after the fourth.
  unsigned passes = 0;
  windowtest::SetIdleHook([&passes] {
    if (++passes == 4) windowtest::PushQuit();
  });
  d3d9test::EnableCallLog(true);

  testing::internal::CaptureStdout();
  EXPECT_EQ(RunPark(), 0) << log.Text();
  testing::internal::GetCapturedStdout();

  const std::vector<d3d9test::CallRecord>& calls = d3d9test::GetCallLog();
  const auto presents = std::count_if(calls.begin(), calls.end(), [](const d3d9test::CallRecord& record) {
    return record.call == d3d9test::Call::Present && record.result == D3D_OK;
  });
  EXPECT_GE(presents, 4);  // one frame a pass; start-up may present too
  EXPECT_TRUE(log.Contains("Tessaront Engine correctly shutdown")) << log.Text();
  d3d9test::ResetTestControl();
}

}  // namespace
