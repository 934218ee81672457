// A smoke test on a real X server: a core opens its window under Xvfb,
// xdotool closes it, and the core then reports that it is no longer
// running. The test runs itself again under xvfb-run, with SDL's x11 driver.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "TSCoreTestSupport.h"
#include "platform/window/SdlWindowScope.h"

namespace {

constexpr char kChildSwitch[] = "TESSARONT_XVFB_CHILD";
constexpr char kTitle[] = "Tessaront Xvfb smoke";

bool HasProgram(const char* name) {
  std::string command = std::string("command -v ") + name + " > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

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
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  self[length] = '\0';
  // The X11 path loads D-Bus, which keeps allocations for the life of the
  // process; the same engine paths are leak-checked by the offscreen tests.
  std::string command = std::string(kChildSwitch) +
                        "=1 SDL_VIDEODRIVER=x11 ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
                        "xvfb-run -a -s '-screen 0 1024x768x24' '" +
                        self + "' --gtest_filter=TSCoreXvfbTest.XdotoolClosesTheWindowAndUpdateThenReportsNotRunning";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "the run under Xvfb was killed";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the run under Xvfb failed";
}

}  // namespace
