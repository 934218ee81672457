// A test on a real device: an offscreen window, a fake core and a graphics
// manager whose device is in the sample's screen mode.
#pragma once

#include <gtest/gtest.h>

#include "graphics/IGraphics.h"
#include "support/FakeCore.h"
#include "support/LogCapture.h"

class OffscreenGraphicsTest : public testing::Test {
 protected:
  // windowClass names the window's class and title.
  explicit OffscreenGraphicsTest(const char* windowClass) : windowClass(windowClass) {}

  // Opens the window and makes the manager with its device, then clears the log. A fixture that makes more calls
  // ASSERT_NO_FATAL_FAILURE on it.
  void SetUp() override;
  // Releases the manager and closes the window; a fixture releases what it
  // made first.
  void TearDown() override;

  // A graphics manager of its own; with a device in 640 x 480 unless withDevice is false.
  IGraphics* MakeGraphics(bool withDevice);
  IDirect3DDevice9* Device() { return graphics->GetDevice(); }

  LogCapture log;
  HWND window = nullptr;
  FakeCore core;
  IGraphics* graphics = nullptr;

 private:
  const char* windowClass;
};
