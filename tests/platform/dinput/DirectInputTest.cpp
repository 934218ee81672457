// The DirectInput objects' own rules, over the scripted backend.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dinput/DirectInput8.h"
#include "platform/dinput/ScriptedInput.h"

namespace {

// Arbitrary non-null handles: no window is created, and whether it is in the foreground is decided
// by ScriptedInput::SetForeground.
HWND const kWindow = reinterpret_cast<HWND>(0x1000);
HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x2000);
constexpr DWORD kForeground = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;

// Uses EXPECT because an ASSERT cannot return from a function with a result. If creation fails
// without setting the pointer, the caller gets null.
IDirectInput8A* MakeDirectInput() {
  void* out = nullptr;
  EXPECT_EQ(DirectInput8Create(kInstance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr), DI_OK);
  return static_cast<IDirectInput8A*>(out);
}

// The context must point to a vector of strings; returning DIENUM_STOP ends the enumeration after
// one entry.
BOOL TakeFirst(const DIDEVICEINSTANCEA* instance, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(instance->tszProductName);
  return DIENUM_STOP;
}

// The context must point to a vector of GUIDs, which the tests then pass to CreateDevice.
BOOL TakeAll(const DIDEVICEINSTANCEA* instance, void* context) {
  static_cast<std::vector<GUID>*>(context)->push_back(instance->guidInstance);
  return DIENUM_CONTINUE;
}

class DirectInputTest : public testing::Test {
 protected:
  void SetUp() override { directInput = MakeDirectInput(); }
  // The device goes first, then the DirectInput object, whose count must drop to 0, so a test that
  // leaves an extra reference behind fails here. A test that releases either object itself has to
  // set the member to null.
  void TearDown() override {
    if (device) device->Release();
    if (directInput) {
      EXPECT_EQ(directInput->Release(), 0u);
    }
  }

  // A device of the given kind with its format and level set, acquired.
  void Open(REFGUID guid, const DIDATAFORMAT& format, DWORD level = kForeground) {
    // Overwrites the device member, so a test may call Open just once unless it releases the
    // device in between.
    ASSERT_EQ(directInput->CreateDevice(guid, &device, nullptr), DI_OK);
    ASSERT_EQ(device->SetDataFormat(&format), DI_OK);
    ASSERT_EQ(device->SetCooperativeLevel(kWindow, level), DI_OK);
    // Acquire comes last because an acquired device refuses changes to its format and level.
    ASSERT_EQ(device->Acquire(), DI_OK);
  }

  // As a member it exists before SetUp creates the DirectInput object and is destroyed after
  // TearDown has released it.
  ScriptedInput script;
  IDirectInput8A* directInput = nullptr;
  IDirectInputDevice8A* device = nullptr;
};

TEST_F(DirectInputTest, CreateChecksVersionInterfaceAndOut) {
  struct Case {
    DWORD version;
    const GUID* iid;
    bool withOut;
    HRESULT expected;
  };
  const Case cases[] = {
      {0x0700, &IID_IDirectInput8A, true, DIERR_OLDDIRECTINPUTVERSION},
      {0x0900, &IID_IDirectInput8A, true, DIERR_BETADIRECTINPUTVERSION},
      {DIRECTINPUT_VERSION, &GUID_SysMouse, true, E_NOINTERFACE},
      {DIRECTINPUT_VERSION, &IID_IDirectInput8A, false, DIERR_INVALIDPARAM},
  };
  for (const Case& c : cases) {
    // Starts as a non-null value, so the check below proves that a failed call clears the pointer.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(DirectInput8Create(kInstance, c.version, *c.iid, c.withOut ? &out : nullptr, nullptr), c.expected);
    if (c.withOut) {
      EXPECT_EQ(out, nullptr);
    }
  }
  // The one live object is the fixture's own; the failed calls left none behind.
  EXPECT_EQ(script.LiveDirectInputs(), 1);
}

TEST_F(DirectInputTest, ReferenceCountOfTheDirectInputObject) {
  EXPECT_EQ(script.LastDirectInput(), directInput);
  // The fixture already holds one reference, hence 2 here. The last one is dropped in TearDown.
  EXPECT_EQ(directInput->AddRef(), 2u);
  EXPECT_EQ(directInput->Release(), 1u);
  EXPECT_EQ(script.LiveDirectInputs(), 1);
}

TEST_F(DirectInputTest, DevicesOutliveTheirDirectInputObject) {
  Open(GUID_SysKeyboard, c_dfDIKeyboard);
  // The count reaches 0 although a device is open, so devices do not add to the count the caller
  // sees.
  EXPECT_EQ(directInput->Release(), 0u);
  // Keeps TearDown from releasing the object a second time.
  directInput = nullptr;
  script.SetKey(DIK_A, true);
  BYTE keys[256] = {};
  EXPECT_EQ(device->GetDeviceState(sizeof(keys), keys), DI_OK);
  EXPECT_EQ(keys[DIK_A], 0x80);
}

TEST_F(DirectInputTest, DataFormatMustFitTheDevice) {
  struct Case {
    const GUID* guid;
    const DIDATAFORMAT* format;
    HRESULT expected;
  };
  const Case cases[] = {
      {&GUID_SysKeyboard, &c_dfDIKeyboard, DI_OK},   {&GUID_SysKeyboard, &c_dfDIMouse, DIERR_INVALIDPARAM},
      {&GUID_SysMouse, &c_dfDIMouse, DI_OK},         {&GUID_SysMouse, &c_dfDIJoystick, DIERR_INVALIDPARAM},
      {&GUID_SysMouse, nullptr, DIERR_INVALIDPARAM},
  };
  for (const Case& c : cases) {
    IDirectInputDevice8A* made = nullptr;
    ASSERT_EQ(directInput->CreateDevice(*c.guid, &made, nullptr), DI_OK);
    // No cooperative level is set in this test, so the format alone decides whether Acquire
    // succeeds. A rejected format leaves the device as if none had been given.
    EXPECT_EQ(made->SetDataFormat(c.format), c.expected);
    // Without a format the device cannot be acquired.
    EXPECT_EQ(made->Acquire(), c.expected == DI_OK ? DI_OK : DIERR_INVALIDPARAM);
    // The device is released while still acquired in the successful cases, and that must not hold
    // an extra reference.
    EXPECT_EQ(made->Release(), 0u);
  }
}

TEST_F(DirectInputTest, CooperativeLevelNeedsAWindowAndOneFlagOfEachPair) {
  ASSERT_EQ(directInput->CreateDevice(GUID_SysMouse, &device, nullptr), DI_OK);
  struct Case {
    HWND window;
    DWORD flags;
    HRESULT expected;
  };
  // One device serves all the rows, since the level may be set repeatedly while it is not
  // acquired. The null window comes with valid flags, so E_HANDLE can only be due to the window.
  const Case cases[] = {
      {kWindow, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DI_OK},
      {kWindow, DISCL_EXCLUSIVE | DISCL_FOREGROUND, DI_OK},
      {kWindow, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DI_OK},
      {nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, E_HANDLE},
      {kWindow, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
      {kWindow, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
      {kWindow, DISCL_FOREGROUND, DIERR_INVALIDPARAM},
  };
  for (const Case& c : cases) EXPECT_EQ(device->SetCooperativeLevel(c.window, c.flags), c.expected) << c.flags;
}

TEST_F(DirectInputTest, AcquiredDeviceRefusesFormatAndLevelChanges) {
  Open(GUID_SysMouse, c_dfDIMouse);
  EXPECT_EQ(device->Acquire(), DI_NOEFFECT);
  // Even the format already in use is refused: the acquired state matters, not the value.
  EXPECT_EQ(device->SetDataFormat(&c_dfDIMouse), DIERR_ACQUIRED);
  EXPECT_EQ(device->SetCooperativeLevel(kWindow, kForeground), DIERR_ACQUIRED);
  EXPECT_EQ(device->Unacquire(), DI_OK);
  EXPECT_EQ(device->Unacquire(), DI_NOEFFECT);
  EXPECT_EQ(device->SetDataFormat(&c_dfDIMouse), DI_OK);
}

TEST_F(DirectInputTest, ForegroundLevelFollowsTheWindow) {
  Open(GUID_SysKeyboard, c_dfDIKeyboard);
  script.SetKey(DIK_ESCAPE, true);
  BYTE keys[256];
  // 0x55 is neither a released key (0) nor a pressed one (0x80), so any write to the record shows.
  std::memset(keys, 0x55, sizeof(keys));

  script.SetForeground(false);
  // Losing the foreground surfaces at the next read, after which the backend device is no longer
  // acquired. A refused Acquire does not change the answer: reads still report lost input.
  EXPECT_EQ(device->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
  EXPECT_FALSE(script.IsAcquired(DeviceKind::Keyboard));
  EXPECT_EQ(device->Acquire(), E_ACCESSDENIED);
  EXPECT_EQ(device->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
  EXPECT_EQ(keys[DIK_ESCAPE], 0x55) << "a failed read leaves the record alone";

  script.SetForeground(true);
  // Returning to the foreground is not enough by itself; the device must be acquired again. Escape
  // is still held in the script, so it reads as pressed at once.
  EXPECT_EQ(device->Acquire(), DI_OK);
  EXPECT_EQ(device->GetDeviceState(sizeof(keys), keys), DI_OK);
  EXPECT_EQ(keys[DIK_ESCAPE], 0x80);
  // A successful read fills the whole record, replacing the 0x55 of keys that are up.
  EXPECT_EQ(keys[DIK_A], 0);

  // A deliberate Unacquire is no loss.
  EXPECT_EQ(device->Unacquire(), DI_OK);
  EXPECT_EQ(device->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
}

TEST_F(DirectInputTest, BackgroundLevelIgnoresTheWindow) {
  Open(GUID_SysMouse, c_dfDIMouse, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  script.SetForeground(false);
  DIMOUSESTATE mouse;
  EXPECT_EQ(device->GetDeviceState(sizeof(mouse), &mouse), DI_OK);
  // Acquiring again also works while the window is in the background, unlike at the foreground
  // level.
  EXPECT_EQ(device->Unacquire(), DI_OK);
  EXPECT_EQ(device->Acquire(), DI_OK);
}

TEST_F(DirectInputTest, ReadChecksTheRecord) {
  Open(GUID_SysMouse, c_dfDIMouse);
  DIJOYSTATE tooBig;
  // The size must match the format that was set: a DIJOYSTATE takes 80 bytes, a DIMOUSESTATE 16.
  EXPECT_EQ(device->GetDeviceState(sizeof(tooBig), &tooBig), DIERR_INVALIDPARAM);
  EXPECT_EQ(device->GetDeviceState(sizeof(DIMOUSESTATE), nullptr), DIERR_INVALIDPARAM);
}

TEST_F(DirectInputTest, MouseMotionIsReadOnce) {
  Open(GUID_SysMouse, c_dfDIMouse);
  script.SetMouse({5, -3, 120, {0x80, 0, 0, 0}});
  DIMOUSESTATE mouse{};
  ASSERT_EQ(device->GetDeviceState(sizeof(mouse), &mouse), DI_OK);
  EXPECT_EQ(mouse.lX, 5);
  EXPECT_EQ(mouse.lY, -3);
  EXPECT_EQ(mouse.lZ, 120);
  // Axes report the movement since the last read, so the second read gives 0, while buttons report
  // their current state and stay pressed.
  ASSERT_EQ(device->GetDeviceState(sizeof(mouse), &mouse), DI_OK);
  EXPECT_EQ(mouse.lX, 0);
  EXPECT_EQ(mouse.lZ, 0);
  EXPECT_EQ(mouse.rgbButtons[0], 0x80);
}

TEST_F(DirectInputTest, PollOnlyMeansSomethingForControllers) {
  Open(GUID_SysKeyboard, c_dfDIKeyboard);
  // For an acquired keyboard Poll succeeds without doing anything, but the acquired state is
  // checked first, as the last line shows.
  EXPECT_EQ(device->Poll(), DI_NOEFFECT);
  EXPECT_EQ(device->Unacquire(), DI_OK);
  EXPECT_EQ(device->Poll(), DIERR_NOTACQUIRED);
}

TEST_F(DirectInputTest, EnumerationListsAttachedControllersUntilStopped) {
  script.AttachController("First");
  int second = script.AttachController("Second");
  script.AttachController("Third");
  // Unplugged before the enumeration, so the attached-only lists below hold just the first and
  // third controllers.
  script.Unplug(second);

  std::vector<std::string> first;
  // Stopping early from the callback still counts as success.
  EXPECT_EQ(directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, TakeFirst, &first, DIEDFL_ATTACHEDONLY), DI_OK);
  EXPECT_EQ(first, std::vector<std::string>{"First"});

  std::vector<GUID> all;
  EXPECT_EQ(directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, TakeAll, &all, DIEDFL_ATTACHEDONLY), DI_OK);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_NE(all[0], all[1]);
  // The GUIDs must be usable, not merely distinct: each one opens a device.
  for (const GUID& guid : all) {
    IDirectInputDevice8A* made = nullptr;
    EXPECT_EQ(directInput->CreateDevice(guid, &made, nullptr), DI_OK);
    if (made) made->Release();
  }
  EXPECT_EQ(directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, nullptr, nullptr, DIEDFL_ATTACHEDONLY), DIERR_INVALIDPARAM);
}

TEST_F(DirectInputTest, UnknownOrRemovedControllerCannotBeOpened) {
  int index = script.AttachController();
  std::vector<GUID> all;
  directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, TakeAll, &all, DIEDFL_ATTACHEDONLY);
  ASSERT_EQ(all.size(), 1u);
  // The GUID was valid when listed, so CreateDevice has to check again whether the controller is
  // still attached.
  script.Unplug(index);
  // The non-null start value shows that a failed call clears the pointer; TearDown relies on this
  // too, as it releases any non-null device.
  device = reinterpret_cast<IDirectInputDevice8A*>(1);
  EXPECT_EQ(directInput->CreateDevice(all[0], &device, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(script.OpenDevices(DeviceKind::Joystick), 0);
}

TEST_F(DirectInputTest, RemovedControllerAnswersUnplugged) {
  int index = script.AttachController();
  std::vector<GUID> all;
  directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, TakeAll, &all, DIEDFL_ATTACHEDONLY);
  ASSERT_EQ(all.size(), 1u);
  Open(all[0], c_dfDIJoystick, DISCL_EXCLUSIVE | DISCL_FOREGROUND);

  DIJOYSTATE scripted{};
  scripted.lX = 65535;
  scripted.rgbButtons[3] = 0x80;
  script.SetController(index, scripted);
  // Both records start zeroed and differ from zero only where scripted, so comparing all the bytes
  // also catches stray values in other fields.
  DIJOYSTATE joystick{};
  EXPECT_EQ(device->Poll(), DI_OK);
  ASSERT_EQ(device->GetDeviceState(sizeof(joystick), &joystick), DI_OK);
  EXPECT_EQ(std::memcmp(&joystick, &scripted, sizeof(joystick)), 0);

  script.Unplug(index);
  // Poll and Acquire name the cause, while a read reports lost input, just as it does when the
  // window loses the foreground. The final Poll shows that the failed read does not change the
  // answer.
  EXPECT_EQ(device->Poll(), DIERR_UNPLUGGED);
  EXPECT_EQ(device->Acquire(), DIERR_UNPLUGGED);
  EXPECT_EQ(device->GetDeviceState(sizeof(joystick), &joystick), DIERR_INPUTLOST);
  EXPECT_EQ(device->Poll(), DIERR_UNPLUGGED);
}

TEST_F(DirectInputTest, ScriptedFailuresAreReturnedAndRecorded) {
  ASSERT_EQ(directInput->CreateDevice(GUID_SysMouse, &device, nullptr), DI_OK);
  // The count of 2 makes the next two calls fail and lets the third through. Clearing the calls
  // first leaves just these three in the list, and failed calls are recorded as well.
  script.Fail("Mouse.SetDataFormat", DIERR_NOTINITIALIZED, 2);
  script.ClearCalls();
  EXPECT_EQ(device->SetDataFormat(&c_dfDIMouse), DIERR_NOTINITIALIZED);
  EXPECT_EQ(device->SetDataFormat(&c_dfDIMouse), DIERR_NOTINITIALIZED);
  EXPECT_EQ(device->SetDataFormat(&c_dfDIMouse), DI_OK);
  EXPECT_EQ(script.Calls(), std::vector<std::string>(3, "Mouse.SetDataFormat"));

  script.Fail("DirectInput8Create", E_OUTOFMEMORY);
  void* out = nullptr;
  EXPECT_EQ(DirectInput8Create(kInstance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr), E_OUTOFMEMORY);
  // An unknown call name is rejected, so a misspelt one cannot leave a test waiting for a failure
  // that does not come.
  EXPECT_THROW(script.Fail("Mouse.Read", E_FAIL), std::invalid_argument);
}

}  // namespace
