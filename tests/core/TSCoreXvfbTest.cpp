// A smoke test on a real X server: a core opens its window under Xvfb,
// xdotool closes it, and the core then reports that it is no longer
// running. The test runs itself again under xvfb-run, with SDL's x11 driver.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "TSCoreTestSupport.h"
#include "platform/window/SdlWindowScope.h"
#include "support/XvfbRun.h"

namespace {

constexpr char kChildSwitch[] = "TESSARONT_XVFB_CHILD";
constexpr char kTitle[] = "Tessaront Xvfb smoke";

// Runs inside xvfb-run.
void CloseByXdotool() {
  alarm(120);  // a window that never shows ends the child instead of hanging it
  SdlWindowScope scope;
  ICore* core = nullptr;
  ASSERT_EQ(CreateCore(&core), 0);
  ASSERT_EQ(core->Init(nullptr, kTitle, 640, 480), 0);
  // Not in front until the X server gives the focus: Update waits for it.
  ASSERT_EQ(core->Update(), 0);
  EXPECT_TRUE(core->IsActive());
  EXPECT_TRUE(core->IsRunning());

  std::string close = std::string("xdotool search --sync --name '^") + kTitle + "$' windowclose";
  ASSERT_EQ(std::system(close.c_str()), 0);
  // The destruction reaches the window when the server reports it; an
  // inactive core then waits in Update for the rest of the close path.
  for (int frame = 0; frame < 1000 && core->IsRunning(); ++frame) {
    core->Update();
    usleep(5000);
  }
  EXPECT_FALSE(core->IsRunning());
  while (core->Release() != 0) {
  }
}

TEST(TSCoreXvfbTest, XdotoolClosesTheWindowAndUpdateThenReportsNotRunning) {
  if (std::getenv(kChildSwitch) != nullptr) {
    CloseByXdotool();
    return;
  }
  if (!HasProgram("xvfb-run") || !HasProgram("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  RunUnderXvfb(kChildSwitch, "TSCoreXvfbTest.XdotoolClosesTheWindowAndUpdateThenReportsNotRunning");
}

}  // namespace
