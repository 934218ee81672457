// The input manager on the SDL2 backend: SDL events reach its state reads,
// and the window layer's foreground window decides acquisition.
#include <SDL.h>
#include <gtest/gtest.h>

#include "core/ICore.h"
#include "core/String.h"
#include "input/IInput.h"
#include "input/InputDevices.h"
#include "platform/dinput/DirectInput8.h"
#include "platform/window/ScriptedWindow.h"
#include "platform/window/SdlEventHub.h"
#include "support/FakeCore.h"

namespace {

HWND const kWindow = reinterpret_cast<HWND>(0x1000);

void Pump() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) DispatchSdlEvent(event);
}

TEST(TSInputSdlTest, PushedEventsReachTheReadsWhileTheWindowIsInFront) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  ScriptedWindow windows;
  windows.SetForeground(kWindow);
  FakeCore core;
  IInput* input = CreateInputObject();
  core.AddRef();
  ASSERT_EQ(input->Init(&core, nullptr, kWindow), S_OK);
  unsigned created = 0;
  ASSERT_EQ(input->UseDevices(InputDevices::Keyboard | InputDevices::Mouse, &created), S_OK);
  EXPECT_EQ(created, InputDevices::Keyboard | InputDevices::Mouse);

  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  SDL_PushEvent(&event);
  event = {};
  event.type = SDL_MOUSEMOTION;
  event.motion.xrel = -4;
  event.motion.yrel = 9;
  SDL_PushEvent(&event);
  Pump();

  KeyboardState keys{};
  EXPECT_EQ(input->GetKeyboardState(keys), S_OK);
  EXPECT_EQ(keys[DIK_ESCAPE], 0x80);
  DIMOUSESTATE mouse{};
  EXPECT_EQ(input->GetMouseState(&mouse), S_OK);
  EXPECT_EQ(mouse.lX, -4);
  EXPECT_EQ(mouse.lY, 9);

  windows.SetForeground(nullptr);
  EXPECT_EQ(input->GetKeyboardState(keys), E_FAIL);
  windows.SetForeground(kWindow);
  EXPECT_EQ(input->GetKeyboardState(keys), S_OK);

  EXPECT_EQ(input->Release(), 0u);
  EXPECT_EQ(core.GetRefCount(), 1u);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(TSInputSdlTest, FirstControllerIsReadUntilItIsRemoved) {
  ScriptedWindow windows;
  windows.SetForeground(kWindow);
  FakeCore core;
  IInput* input = CreateInputObject();
  core.AddRef();
  ASSERT_EQ(input->Init(&core, nullptr, kWindow), S_OK);
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 1);
  ASSERT_GE(index, 0) << SDL_GetError();
  if (SDL_NumJoysticks() != 1) GTEST_SKIP() << "another controller is attached to this machine";
  SDL_Joystick* virtualJoystick = SDL_JoystickOpen(index);
  ASSERT_NE(virtualJoystick, nullptr) << SDL_GetError();

  unsigned created = 0;
  ASSERT_EQ(input->UseDevices(InputDevices::Joystick, &created), S_OK);
  EXPECT_EQ(created, InputDevices::Joystick);
  SDL_JoystickSetVirtualAxis(virtualJoystick, 1, 32767);
  SDL_JoystickSetVirtualHat(virtualJoystick, 0, SDL_HAT_LEFT);
  SDL_JoystickSetVirtualButton(virtualJoystick, 2, SDL_PRESSED);
  DIJOYSTATE state{};
  EXPECT_EQ(input->GetJoystickState(&state), S_OK);
  EXPECT_EQ(state.lX, 32768);
  EXPECT_EQ(state.lY, 65535);
  EXPECT_EQ(state.rgdwPOV[0], 27000u);
  EXPECT_EQ(state.rgbButtons[2], 0x80);

  SDL_JoystickClose(virtualJoystick);
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
  DIJOYSTATE untouched{};
  untouched.lX = 7;
  EXPECT_EQ(input->GetJoystickState(&untouched), S_FALSE);
  EXPECT_EQ(untouched.lX, 7);
  EXPECT_EQ(input->Release(), 0u);
}

}  // namespace
