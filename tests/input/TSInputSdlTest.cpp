// The input manager on the SDL2 backend: SDL events reach its state reads,
// and the window layer's foreground window decides acquisition.
#include <gtest/gtest.h>

#include "core/ICore.h"
#include "core/String.h"
#include "input/IInput.h"
#include "input/InputDevices.h"
#include "platform/dinput/DirectInput8.h"
#include "platform/dinput/InputTestControl.h"
#include "platform/window/ScriptedWindow.h"
#include "support/FakeCore.h"

namespace {

// A made-up handle. Init() and SetForeground() get the same value, so the manager's window counts
// as the one in front.
HWND const kWindow = reinterpret_cast<HWND>(0x1000);

TEST(TSInputSdlTest, PushedEventsReachTheReadsWhileTheWindowIsInFront) {
  ASSERT_TRUE(inputtest::StartSdlEvents()) << inputtest::SdlError();
  ScriptedWindow windows;
  windows.SetForeground(kWindow);
  FakeCore core;
  IInput* input = CreateInputObject();
  // The reference the manager takes over; the count is back to 1 after its release.
  core.AddRef();
  ASSERT_EQ(input->Init(&core, nullptr, kWindow), S_OK);
  unsigned created = 0;
  ASSERT_EQ(input->UseDevices(InputDevices::Keyboard | InputDevices::Mouse, &created), S_OK);
  EXPECT_EQ(created, InputDevices::Keyboard | InputDevices::Mouse);

  ASSERT_TRUE(inputtest::PushKey(DIK_ESCAPE, true)) << inputtest::SdlError();
  ASSERT_TRUE(inputtest::PushMouseMotion(-4, 9)) << inputtest::SdlError();
  // Pushed events only wait in SDL's queue. They have to be pumped before the reads can see them.
  inputtest::PumpSdlEvents();

  KeyboardState keys{};
  EXPECT_EQ(input->GetKeyboardState(keys), S_OK);
  EXPECT_EQ(keys[DIK_ESCAPE], 0x80);
  DIMOUSESTATE mouse{};
  EXPECT_EQ(input->GetMouseState(&mouse), S_OK);
  EXPECT_EQ(mouse.lX, -4);
  EXPECT_EQ(mouse.lY, 9);

  // With another window in front the keyboard read fails. Once the window is back, the next read
  // succeeds without a new UseDevices() or SetActive().
  windows.SetForeground(nullptr);
  EXPECT_EQ(input->GetKeyboardState(keys), E_FAIL);
  windows.SetForeground(kWindow);
  EXPECT_EQ(input->GetKeyboardState(keys), S_OK);

  EXPECT_EQ(input->Release(), 0u);
  EXPECT_EQ(core.GetRefCount(), 1u);
  inputtest::StopSdlEvents();
}

TEST(TSInputSdlTest, FirstControllerIsReadUntilItIsRemoved) {
  ScriptedWindow windows;
  windows.SetForeground(kWindow);
  FakeCore core;
  IInput* input = CreateInputObject();
  core.AddRef();
  ASSERT_EQ(input->Init(&core, nullptr, kWindow), S_OK);
  ASSERT_TRUE(inputtest::AttachVirtualController()) << inputtest::SdlError();
  // The manager takes the first controller, which need not be the virtual one if another is
  // attached. GTEST_SKIP() returns at once, so the cleanup comes before it.
  if (inputtest::AttachedControllerCount() != 1) {
    inputtest::DetachVirtualController();
    input->Release();
    GTEST_SKIP() << "another controller is attached to this machine";
  }

  unsigned created = 0;
  ASSERT_EQ(input->UseDevices(InputDevices::Joystick, &created), S_OK);
  EXPECT_EQ(created, InputDevices::Joystick);
  // SDL's signed axis range is shifted by 32768: 32767 becomes 65535 for lY, and the centred axis
  // 0 becomes 32768 for lX.
  inputtest::SetVirtualAxis(1, 32767);
  // DirectInput gives hat directions in hundredths of a degree clockwise from up, so left is 270 *
  // 100 = 27000.
  inputtest::SetVirtualHat(0, inputtest::Hat::Left);
  inputtest::SetVirtualButton(2, true);
  DIJOYSTATE state{};
  EXPECT_EQ(input->GetJoystickState(&state), S_OK);
  EXPECT_EQ(state.lX, 32768);
  EXPECT_EQ(state.lY, 65535);
  EXPECT_EQ(state.rgdwPOV[0], 27000u);
  EXPECT_EQ(state.rgbButtons[2], 0x80);

  ASSERT_TRUE(inputtest::DetachVirtualController()) << inputtest::SdlError();
  DIJOYSTATE untouched{};
  // A marker value: reading a removed controller returns S_FALSE and must leave the caller's
  // record as it was.
  untouched.lX = 7;
  EXPECT_EQ(input->GetJoystickState(&untouched), S_FALSE);
  EXPECT_EQ(untouched.lX, 7);
  EXPECT_EQ(input->Release(), 0u);
}

}  // namespace
