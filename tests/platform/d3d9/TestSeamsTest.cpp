// The test seams come out of the layer again: each control arms them, and
// once every control is back at its default the device runs on the shipping
// path, which must then behave as the seams' defaults do.
#include <gtest/gtest.h>

#include <functional>

#include "DeviceFixture.h"

namespace {

class TestSeamsTest : public DeviceFixture {
 protected:
  void TearDown() override {
    DeviceFixture::TearDown();
    d3d9test::EnableGlErrorCheck(true);  // the tests run with the check on
  }

  static void Disarm() {
    d3d9test::EnableGlErrorCheck(false);
    d3d9test::ResetTestControl();
  }
};

TEST_F(TestSeamsTest, EachControlArmsTheSeamsUntilItIsBackAtItsDefault) {
  struct Case {
    const char* name;
    std::function<void()> arm;
    std::function<void()> undo;  // NULL: only ResetTestControl undoes it
  };
  const Case cases[] = {
      {"a call fault", [] { d3d9test::FailCall(d3d9test::Call::Clear, E_FAIL); }, nullptr},
      {"a render-state fault", [] { d3d9test::FailRenderState(D3DRS_ZENABLE, E_FAIL); }, nullptr},
      {"a device fault", [] { d3d9test::FailCreateDevice(D3DDEVTYPE_REF, 0, E_FAIL); }, nullptr},
      {"a pass count", [] { d3d9test::SetValidatePasses(2); }, [] { d3d9test::SetValidatePasses(1); }},
      {"an older driver", [] { d3d9test::LimitGlVersion(2, 1); }, [] { d3d9test::LimitGlVersion(0, 0); }},
      {"a hidden extension", [] { d3d9test::HideGlExtension("GL_ARB_depth_clamp"); }, nullptr},
      {"offscreen back buffers", [] { d3d9test::ForceOffscreenBackBuffer(true); },
       [] { d3d9test::ForceOffscreenBackBuffer(false); }},
      {"filled discards", [] { d3d9test::FillDiscardedBuffers(true); }, [] { d3d9test::FillDiscardedBuffers(false); }},
      {"the call log", [] { d3d9test::EnableCallLog(true); }, [] { d3d9test::EnableCallLog(false); }},
      {"the OpenGL error check", [] { d3d9test::EnableGlErrorCheck(true); },
       [] { d3d9test::EnableGlErrorCheck(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Disarm();
    ASSERT_FALSE(d3d9test::SeamsArmed());
    c.arm();
    EXPECT_TRUE(d3d9test::SeamsArmed());
    if (c.undo) {
      c.undo();
      EXPECT_FALSE(d3d9test::SeamsArmed());
    }
    Disarm();
    EXPECT_FALSE(d3d9test::SeamsArmed());
  }
}

TEST_F(TestSeamsTest, AnUnarmedDeviceDrawsValidatesAndLogsNothing) {
  Disarm();
  d3d9test::ClearCallLog();
  ASSERT_FALSE(d3d9test::SeamsArmed());
  Unlit();
  ASSERT_EQ(Draw(FullQuad(0xFFFF0000, 0.5f), kColorFvf), D3D_OK);
  EXPECT_TRUE(ColorNear(0xFFFF0000, d3d9test::ReadPixel(device, kSize / 2, kSize / 2), 1));
  DWORD passes = 0;
  EXPECT_EQ(device->ValidateDevice(&passes), D3D_OK);
  EXPECT_EQ(passes, 1u);
  EXPECT_TRUE(d3d9test::RendersToWindow(device));
  EXPECT_TRUE(d3d9test::GetCallLog().empty());
  EXPECT_FALSE(d3d9test::SeamsArmed());
}

}  // namespace
