// The SDL2 backend, fed with events pushed into SDL's queue and handed to the
// event hub as the window layer's pump does.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/dinput/DirectInput8.h"
#include "platform/dinput/SdlKeyMap.h"
#include "platform/window/ScriptedWindow.h"
#include "platform/window/SdlEventHub.h"

namespace {

// No window stands behind this value; the tests only hand it to SetCooperativeLevel and
// SetForeground. A cast from an integer is no constant expression, so it is const where its
// neighbour is constexpr.
HWND const kWindow = reinterpret_cast<HWND>(0x1000);
// Background access does not depend on the foreground window, so tests at this level need no
// window backend.
constexpr DWORD kBackground = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;

// Empties SDL's queue into the event hub. Pushed events reach a device only here, so a test
// pushes, pumps and then reads.
void Pump() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) DispatchSdlEvent(event);
}

// Fills in the scancode but leaves keysym.sym at 0, so the backend can tell keys apart by scancode
// alone. SDL_PushEvent copies the event, which lets these helpers push a local.
void PushKey(SDL_Scancode scancode, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = scancode;
  SDL_PushEvent(&event);
}

void PushWindowEvent(SDL_WindowEventID id) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = id;
  SDL_PushEvent(&event);
}

void PushMotion(int xrel, int yrel) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.xrel = xrel;
  event.motion.yrel = yrel;
  SDL_PushEvent(&event);
}

void PushButton(Uint8 button, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = button;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&event);
}

// With the flipped direction SDL reports the wheel's sign reversed, so -2 flipped means two
// notches forward.
void PushWheel(int y, bool flipped) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = y;
  event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&event);
}

class SdlInputTest : public testing::Test {
 protected:
  // A fatal failure here skips the test body but not TearDown, which is why TearDown checks both
  // pointers for null.
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    void* out = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr), DI_OK);
    directInput = static_cast<IDirectInput8A*>(out);
  }
  // The device goes before the interface that made it. The pump then drains whatever a test left
  // queued, while the event subsystem is still up, so it cannot reach the next test.
  void TearDown() override {
    if (device) device->Release();
    if (directInput) directInput->Release();
    Pump();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  // Keeps DirectInput's order: the data format must be set before Acquire, and the cooperative
  // level cannot change while the device is acquired.
  void Open(REFGUID guid, const DIDATAFORMAT& format, DWORD level = kBackground) {
    ASSERT_EQ(directInput->CreateDevice(guid, &device, nullptr), DI_OK);
    ASSERT_EQ(device->SetDataFormat(&format), DI_OK);
    ASSERT_EQ(device->SetCooperativeLevel(kWindow, level), DI_OK);
    ASSERT_EQ(device->Acquire(), DI_OK);
  }

  // Taking the array by reference keeps sizeof(keys) at 256; a pointer parameter would pass the
  // size of a pointer.
  void ReadKeys(BYTE (&keys)[256]) { ASSERT_EQ(device->GetDeviceState(sizeof(keys), keys), DI_OK); }

  // Uses EXPECT because ASSERT returns without a value and so needs a void function. After a
  // failed read the caller still gets a zeroed state.
  DIMOUSESTATE ReadMouse() {
    DIMOUSESTATE mouse{};
    EXPECT_EQ(device->GetDeviceState(sizeof(mouse), &mouse), DI_OK);
    return mouse;
  }

  IDirectInput8A* directInput = nullptr;
  IDirectInputDevice8A* device = nullptr;
};

// Counts non-zero bytes whatever their value; callers that care about 0x80 check the byte itself.
int KeysDown(const BYTE (&keys)[256]) {
  int down = 0;
  for (BYTE key : keys) down += key != 0;
  return down;
}

TEST(SdlKeyMapTest, EveryKeyCodeHasOneScancodeButTheTwoBackslashes) {
  std::map<BYTE, int> scancodes;
  int mapped = 0;
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    BYTE code = DikFromScancode(scancode);
    if (code == 0) continue;
    ++mapped;
    // Two scancodes may share DIK_BACKSLASH, SDL_SCANCODE_NONUSHASH being one of them. A repeat of
    // another code is reported with both scancodes.
    if (scancodes.count(code) && code != DIK_BACKSLASH) {
      ADD_FAILURE() << "key code " << int(code) << " for scancodes " << scancodes[code] << " and " << scancode;
    }
    scancodes[code] = scancode;
  }
  // The loop skips unmapped scancodes, so a lost table entry would go unnoticed without this
  // total, which includes both backslash scancodes.
  EXPECT_EQ(mapped, 110);
  // One below and one past the valid range must give 0, not read outside the table.
  EXPECT_EQ(DikFromScancode(-1), 0);
  EXPECT_EQ(DikFromScancode(SDL_NUM_SCANCODES), 0);
}

TEST_F(SdlInputTest, KeyEventsSetAndClearTheirKeyCode) {
  struct Case {
    SDL_Scancode scancode;
    BYTE code;  // 0: no key code
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
      {SDL_SCANCODE_S, DIK_S},
      {SDL_SCANCODE_L, DIK_L},
      {SDL_SCANCODE_V, DIK_V},
      {SDL_SCANCODE_P, DIK_P},
      {SDL_SCANCODE_F, DIK_F},
      {SDL_SCANCODE_F1, DIK_F1},
      {SDL_SCANCODE_SPACE, DIK_SPACE},
      {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
      {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
      {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
      {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
      {SDL_SCANCODE_UP, DIK_UP},
      {SDL_SCANCODE_DOWN, DIK_DOWN},
      {SDL_SCANCODE_LEFT, DIK_LEFT},
      {SDL_SCANCODE_RIGHT, DIK_RIGHT},
      {SDL_SCANCODE_PAGEUP, DIK_PRIOR},
      {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
      {SDL_SCANCODE_RETURN, DIK_RETURN},
      {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
      {SDL_SCANCODE_0, DIK_0},
      {SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH},
      {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
      {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
      {SDL_SCANCODE_F24, 0},
      {SDL_SCANCODE_MUTE, 0},
  };
  Open(GUID_SysKeyboard, c_dfDIKeyboard);
  BYTE keys[256];
  for (const Case& c : cases) {
    PushKey(c.scancode, true);
    Pump();
    ReadKeys(keys);
    // For a key without a code the count must be 0 and so must keys[0], which shows that the "no
    // code" value is not used as an index.
    EXPECT_EQ(KeysDown(keys), c.code ? 1 : 0) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(keys[c.code], c.code ? 0x80 : 0) << SDL_GetScancodeName(c.scancode);
    PushKey(c.scancode, false);
    Pump();
    ReadKeys(keys);
    EXPECT_EQ(KeysDown(keys), 0) << SDL_GetScancodeName(c.scancode);
  }
}

TEST_F(SdlInputTest, FocusLossReleasesEveryKey) {
  Open(GUID_SysKeyboard, c_dfDIKeyboard);
  PushKey(SDL_SCANCODE_UP, true);
  PushKey(SDL_SCANCODE_LSHIFT, true);
  Pump();
  BYTE keys[256];
  ReadKeys(keys);
  EXPECT_EQ(KeysDown(keys), 2);
  // No key-up event is pushed, so only the focus loss can clear the two keys. The device is at
  // background level and stays readable.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Pump();
  ReadKeys(keys);
  EXPECT_EQ(KeysDown(keys), 0);
}

TEST_F(SdlInputTest, MouseSumsMotionAndWheelSinceTheLastRead) {
  Open(GUID_SysMouse, c_dfDIMouse);
  PushMotion(3, 4);
  PushMotion(-1, 2);
  PushWheel(1, false);
  PushWheel(-2, true);
  // X is 3 - 1 = 2 and Y is 4 + 2 = 6. One wheel notch counts 120, so 1 plus the flipped -2, which
  // is +2, makes 3 * 120 = 360.
  Pump();
  DIMOUSESTATE mouse = ReadMouse();
  EXPECT_EQ(mouse.lX, 2);
  EXPECT_EQ(mouse.lY, 6);
  EXPECT_EQ(mouse.lZ, 360);
  // The first read used the sums up; with no new events the second must find zeros.
  mouse = ReadMouse();
  EXPECT_EQ(mouse.lX, 0);
  EXPECT_EQ(mouse.lY, 0);
  EXPECT_EQ(mouse.lZ, 0);
}

TEST_F(SdlInputTest, MouseMotionCountsFromAcquisitionAndSkipsTheJumpOnEntering) {
  Open(GUID_SysMouse, c_dfDIMouse);
  ASSERT_EQ(device->Unacquire(), DI_OK);
  // Motion while unacquired must be dropped, not saved up for the next Acquire.
  PushMotion(50, 50);
  Pump();
  ASSERT_EQ(device->Acquire(), DI_OK);
  PushWindowEvent(SDL_WINDOWEVENT_ENTER);
  // The first motion after the pointer enters is the jump from where it left, so (400, -300) is
  // skipped and only (1, 1) counts.
  PushMotion(400, -300);
  PushMotion(1, 1);
  Pump();
  DIMOUSESTATE mouse = ReadMouse();
  EXPECT_EQ(mouse.lX, 1);
  EXPECT_EQ(mouse.lY, 1);
}

TEST_F(SdlInputTest, MouseButtonsLeftRightMiddleX1) {
  struct Case {
    Uint8 button;
    int index;  // -1: no button byte
  };
  const Case cases[] = {
      {SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}, {SDL_BUTTON_X1, 3}, {SDL_BUTTON_X2, -1},
  };
  Open(GUID_SysMouse, c_dfDIMouse);
  for (const Case& c : cases) {
    PushButton(c.button, true);
    Pump();
    DIMOUSESTATE mouse = ReadMouse();
    // For X2 the index is -1, which matches no i, so all four bytes must stay 0.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mouse.rgbButtons[i], i == c.index ? 0x80 : 0) << int(c.button);
    // A held button stays down from read to read.
    EXPECT_EQ(ReadMouse().rgbButtons[c.index < 0 ? 0 : c.index], c.index < 0 ? 0 : 0x80);
    PushButton(c.button, false);
    Pump();
    mouse = ReadMouse();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mouse.rgbButtons[i], 0) << int(c.button);
  }
}

TEST_F(SdlInputTest, ForegroundLevelFollowsTheWindowLayersForegroundWindow) {
  ScriptedWindow windows;
  // The window must be in front before Open, whose Acquire would otherwise be refused as it is
  // further down.
  windows.SetForeground(kWindow);
  Open(GUID_SysKeyboard, c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  windows.SetForeground(nullptr);
  BYTE keys[256];
  EXPECT_EQ(device->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
  EXPECT_EQ(device->Acquire(), E_ACCESSDENIED);
  windows.SetForeground(kWindow);
  EXPECT_EQ(device->Acquire(), DI_OK);
}

// The context carries the wanted product name in and the instance GUID out. The first match stops
// the enumeration; with no match the GUID stays zero.
BOOL FindByName(const DIDEVICEINSTANCEA* instance, void* context) {
  auto* wanted = static_cast<std::pair<std::string, GUID>*>(context);
  if (wanted->first != instance->tszProductName) return DIENUM_CONTINUE;
  wanted->second = instance->guidInstance;
  return DIENUM_STOP;
}

TEST_F(SdlInputTest, VirtualControllerGivesAxesHatsButtonsUntilRemoved) {
  // Eight axes, 33 buttons and two hats: one button more than the 32 bytes of DIJOYSTATE.
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 8, 33, 2);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* virtualJoystick = SDL_JoystickOpen(index);
  ASSERT_NE(virtualJoystick, nullptr) << SDL_GetError();

  std::pair<std::string, GUID> wanted{SDL_JoystickNameForIndex(index), {}};
  ASSERT_EQ(directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, FindByName, &wanted, DIEDFL_ATTACHEDONLY), DI_OK);
  Open(wanted.second, c_dfDIJoystick);

  // Axes move from SDL's signed range to 0..65535 by adding 32768: -32768 gives 0, 32767 gives
  // 65535, 100 gives 32868 and a centred axis 32768.
  SDL_JoystickSetVirtualAxis(virtualJoystick, 0, -32768);
  SDL_JoystickSetVirtualAxis(virtualJoystick, 1, 32767);
  SDL_JoystickSetVirtualAxis(virtualJoystick, 5, 100);
  SDL_JoystickSetVirtualAxis(virtualJoystick, 6, 0);
  SDL_JoystickSetVirtualHat(virtualJoystick, 0, SDL_HAT_RIGHTUP);
  SDL_JoystickSetVirtualButton(virtualJoystick, 0, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(virtualJoystick, 31, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(virtualJoystick, 32, SDL_PRESSED);
  // SDL passes values set on a virtual joystick on at its next update, so the poll comes between
  // setting and reading.
  ASSERT_EQ(device->Poll(), DI_OK);
  DIJOYSTATE state;
  // The fill pattern exposes fields GetDeviceState leaves unwritten, such as the hats the
  // controller lacks.
  std::memset(&state, 0x55, sizeof(state));
  ASSERT_EQ(device->GetDeviceState(sizeof(state), &state), DI_OK);
  EXPECT_EQ(state.lX, 0);
  EXPECT_EQ(state.lY, 65535);
  EXPECT_EQ(state.lZ, 32768);
  EXPECT_EQ(state.lRz, 32868);
  EXPECT_EQ(state.rglSlider[0], 32768);
  // Hats read in hundredths of a degree clockwise from up, so right-up is 4500. The centred second
  // hat and the two absent ones all read 0xFFFFFFFF.
  EXPECT_EQ(state.rgdwPOV[0], 4500u);
  EXPECT_EQ(state.rgdwPOV[1], 0xFFFFFFFFu);
  EXPECT_EQ(state.rgdwPOV[2], 0xFFFFFFFFu);
  EXPECT_EQ(state.rgdwPOV[3], 0xFFFFFFFFu);
  EXPECT_EQ(state.rgbButtons[0], 0x80);
  EXPECT_EQ(state.rgbButtons[1], 0);
  EXPECT_EQ(state.rgbButtons[31], 0x80);

  SDL_JoystickClose(virtualJoystick);
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
  // The pump hands the removal event to the hub before the device is polled.
  Pump();
  EXPECT_EQ(device->Poll(), DIERR_UNPLUGGED);
}

}  // namespace
