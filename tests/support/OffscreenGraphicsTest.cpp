#include "support/OffscreenGraphicsTest.h"

#include "platform/d3d9/D3D9TestControl.h"
#include "platform/window/Win32Window.h"
#include "support/OffscreenGraphics.h"

void OffscreenGraphicsTest::SetUp() {
  d3d9test::ResetTestControl();
  window = OpenOffscreenWindow(windowClass, windowClass, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU);
  ASSERT_NE(window, nullptr);
  graphics = CreateGraphicsObject();
  ASSERT_NE(graphics, nullptr);
  core.AddRef();  // the manager's own reference, given back by its destructor
  ASSERT_EQ(graphics->Init(&core, window), S_OK);
  ASSERT_EQ(graphics->SetScreenMode(&kSampleScreenMode), S_OK) << log.Text();
  log.Clear();
}

void OffscreenGraphicsTest::TearDown() {
  if (graphics) graphics->Release();
  // Every manager gave back the core reference it took.
  EXPECT_EQ(core.GetRefCount(), 1u);
  if (window) DestroyWindow(window);
  d3d9test::ResetTestControl();
}

IGraphics* OffscreenGraphicsTest::MakeGraphics(bool withDevice) {
  IGraphics* manager = CreateGraphicsObject();
  if (manager == nullptr) return nullptr;
  core.AddRef();  // the manager's own reference, given back by its destructor
  if (FAILED(manager->Init(&core, window))) return manager;
  if (withDevice) {
    EXPECT_EQ(manager->SetScreenMode(&kSampleScreenMode), S_OK) << log.Text();
  }
  return manager;
}
