// The graphics manager made by the real core on its own window: attached,
// initialised, drawing, and detached as the core expects.
#include <gtest/gtest.h>

#include "core/ICore.h"
#include "core/String.h"
#include "graphics/IGraphics.h"
#include "platform/d3d9/D3D9TestControl.h"
#include "platform/window/SdlWindowScope.h"
#include "support/LogCapture.h"

namespace {

TEST(TSGraphicsCoreTest, CoreMakesTheManagerThatDrawsOnItsWindow) {
  SdlWindowScope windows;  // a class table of its own: the core registers its class
  LogCapture log;
  ICore* core = nullptr;
  ASSERT_EQ(CreateCore(&core), S_OK);
  ASSERT_EQ(core->Init(nullptr, "Tessaront Sample", 640, 480), S_OK) << log.Text();
  IGraphics* graphics = nullptr;
  ASSERT_EQ(core->CreateGraphics(&graphics), S_OK) << log.Text();
  EXPECT_EQ(core->AddRef(), 3u) << "the application's, the manager's and this one";
  core->Release();

  ScreenMode mode{1, 640, 480, 16, 24, 8};
  ASSERT_EQ(graphics->SetScreenMode(&mode), S_OK) << log.Text();
  EXPECT_TRUE(graphics->IsWindowed());
  ASSERT_EQ(graphics->UpdateAndRender(0.0f), S_OK) << log.Text();
  EXPECT_EQ(d3d9test::ReadPixel(graphics->GetDevice(), 320, 240), 0xFF000050u);
  // The core asks for a new screen mode when a move or resize ends.
  ASSERT_EQ(graphics->UpdateScreenMode(), S_OK) << log.Text();

  EXPECT_EQ(graphics->Release(), 0u);
  EXPECT_TRUE(log.Contains("[TSGraphics::Destructor()] Graphics Engine correctly shutdown\n")) << log.Text();
  EXPECT_EQ(core->Release(), 0u);
  EXPECT_FALSE(log.Contains("IGraphics not detached")) << log.Text();
  EXPECT_FALSE(log.Contains("Unknow manager")) << log.Text();
  EXPECT_TRUE(log.Contains("Tessaront Engine correctly shutdown")) << log.Text();
}

TEST(TSGraphicsCoreTest, AManagerWhoseInitFailedLeavesTheWindowWindowed) {
  LogCapture log;
  ICore* core = nullptr;
  ASSERT_EQ(CreateCore(&core), S_OK);
  // No window of its own: the window class can be registered once per process.
  d3d9test::FailCall(d3d9test::Call::Direct3DCreate9, E_FAIL);
  IGraphics* graphics = nullptr;
  EXPECT_EQ(core->CreateGraphics(&graphics), TSE_SUBFUNCTION);
  d3d9test::ResetTestControl();
  // The failed manager stays attached; in full screen both would answer S_FALSE.
  EXPECT_EQ(core->SaveWindowRect(), S_OK);
  EXPECT_EQ(core->RestoreWindowRect(), S_OK);
  while (core->Release() != 0) {
  }
  EXPECT_TRUE(log.Contains("IGraphics not detached ! nRef=1")) << log.Text();
}

}  // namespace
