// Smoke tests on a real X server: a core opens its window under Xvfb,
// xdotool destroys it, and the core then reports that it is no longer
// running; a core whose graphics manager draws into the window then shuts
// down cleanly. The tests run themselves again under xvfb-run, with SDL's
// x11 driver.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "TSCoreTestSupport.h"
#include "graphics/IGraphics.h"
#include "platform/d3d9/D3D9TestControl.h"
#include "platform/window/SdlWindowScope.h"
#include "support/OffscreenGraphics.h"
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

// Runs inside xvfb-run. Frames go on into the destroyed window until the core
// hears of the destruction: the driver's requests on it then fail, which must
// neither end the process nor keep the managers from shutting down.
void DestroyWhileDrawing() {
  alarm(120);
  LogCapture log;
  {
    SdlWindowScope scope;
    ICore* core = nullptr;
    IGraphics* graphics = nullptr;
    ASSERT_EQ(CreateCore(&core), 0);
    ASSERT_EQ(core->Init(nullptr, kTitle, 640, 480), 0);
    ASSERT_EQ(core->CreateGraphics(&graphics), 0);
    ASSERT_EQ(graphics->SetScreenMode(&kSampleScreenMode), 0);
    for (int frame = 0; frame < 5; ++frame) {
      core->Update();
      EXPECT_EQ(graphics->UpdateAndRender(0.02f), 0);
    }

    std::string destroy = std::string("xdotool search --sync --name '^") + kTitle + "$' windowclose";
    ASSERT_EQ(std::system(destroy.c_str()), 0);
    // The driver's framebuffer of a destroyed window has no storage: drawing
    // into it raises OpenGL errors, which are no fault of the layer.
    d3d9test::EnableGlErrorCheck(false);
    graphics->UpdateAndRender(0.02f);  // the frame in flight: the window is gone
    // What the window shows, read back from the X server: nothing to read now.
    d3d9test::ReadWindow(graphics->GetDevice(), 0, 0, 64, 64);
    // As the sample's loop does: a frame after every active update, also
    // after the one that ran the close path.
    for (int frame = 0; frame < 1000 && core->IsRunning(); ++frame) {
      core->Update();
      if (core->IsActive()) graphics->UpdateAndRender(0.02f);
      usleep(5000);
    }
    EXPECT_FALSE(core->IsRunning());
    graphics->Release();
    while (core->Release() != 0) {
    }
  }
  EXPECT_TRUE(log.Contains("Graphics Engine correctly shutdown"));
  EXPECT_TRUE(log.Contains("Tessaront Engine correctly shutdown"));
}

TEST(TSCoreXvfbTest, XdotoolClosesTheWindowAndUpdateThenReportsNotRunning) {
  if (std::getenv(kChildSwitch) != nullptr) {
    CloseByXdotool();
    return;
  }
  if (!HasProgram("xvfb-run") || !HasProgram("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  RunUnderXvfb(kChildSwitch, "TSCoreXvfbTest.XdotoolClosesTheWindowAndUpdateThenReportsNotRunning");
}

TEST(TSCoreXvfbTest, WindowDestroyedWhileTheGraphicsManagerDrawsShutsDownCleanly) {
  if (std::getenv(kChildSwitch) != nullptr) {
    DestroyWhileDrawing();
    return;
  }
  if (!HasProgram("xvfb-run") || !HasProgram("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  RunUnderXvfb(kChildSwitch, "TSCoreXvfbTest.WindowDestroyedWhileTheGraphicsManagerDrawsShutsDownCleanly");
}

}  // namespace
