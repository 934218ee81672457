// The input manager over the scripted DirectInput backend.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ICore.h"
#include "core/String.h"
#include "input/InputDevices.h"
#include "input/TSInput.h"
#include "platform/dinput/ScriptedInput.h"
#include "support/FakeCore.h"
#include "support/LogCapture.h"

namespace {

// Made-up handles; the scripted backend needs no real window or module.
HWND const kWindow = reinterpret_cast<HWND>(0x1000);
HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x2000);
// Put into an output before a call. It equals no combination of device bits, so finding it
// afterwards proves that the call did not write there.
constexpr unsigned kUntouched = 0xDEADu;
// Read() fills its record with this byte and looks for a change.
constexpr BYTE kFill = 0x55;

// How many devices of each kind are open, in the order keyboard, mouse, joystick: {1, 1, 0} is a
// keyboard and a mouse.
struct OpenCounts {
  int keyboard;
  int mouse;
  int joystick;
};

// Gives each test an initialised manager over a scripted backend. TearDown() releases the manager
// while the script, the core and the log it works with still exist.
class TSInputTest : public testing::Test {
 protected:
  void SetUp() override {
    input = CreateInputObject();
    ASSERT_NE(input, nullptr);
    core.AddRef();  // the manager's reference, as the core's CreateInput takes it
    ASSERT_EQ(input->Init(&core, kInstance, kWindow), S_OK);
  }
  void TearDown() override {
    // Null once a test has called Destroy().
    if (input) input->Release();
  }

  // Ends the manager inside a test, so that the effects of its destructor can be checked. Clearing
  // the pointer keeps TearDown() from releasing it again.
  void Destroy() {
    EXPECT_EQ(input->Release(), 0u);
    input = nullptr;
  }

  OpenCounts Open() const {
    return {script.OpenDevices(DeviceKind::Keyboard), script.OpenDevices(DeviceKind::Mouse),
            script.OpenDevices(DeviceKind::Joystick)};
  }

  int Errors() const { return log.Count("Error : "); }

  ScriptedInput script;
  FakeCore core;
  LogCapture log;
  IInput* input = nullptr;
};

// The context names the table row, since a loop over cases reports its failures from the same
// lines.
void ExpectOpen(const OpenCounts& actual, const OpenCounts& expected, const std::string& context) {
  EXPECT_EQ(actual.keyboard, expected.keyboard) << context;
  EXPECT_EQ(actual.mouse, expected.mouse) << context;
  EXPECT_EQ(actual.joystick, expected.joystick) << context;
}

TEST_F(TSInputTest, IsATSInputWithoutCopies) {
  EXPECT_STREQ(input->GetClassName().GetText(), "TSInput");
  // Compares addresses, not texts: both calls must return the same String object.
  EXPECT_EQ(&input->GetClassName(), &input->GetClassName());
  // Starts out non-null, so the check below shows that a refused Clone() leaves the output alone.
  IObject* out = input;
  EXPECT_EQ(input->Clone(&out), E_FAIL);
  EXPECT_EQ(out, input);
}

// Each call names the full set of devices wanted. The manager makes those it lacks, closes those
// no longer named, and reports only the new ones.
TEST_F(TSInputTest, UseDevicesReportsWhatEachCallMade) {
  struct Step {
    unsigned devices;
    unsigned created;
    OpenCounts open;
  };
  struct Case {
    const char* name;
    bool controllerAttached;
    std::vector<Step> steps;
  };
  // The device bits are 2 for the keyboard, 4 for the mouse and 8 for the joystick, so 6 is the
  // first two and 14 is all three. In "mouse, then all" the second call reports 10, which is 2 +
  // 8, because the mouse was already open. 0xF1 contains none of the three bits, so only the added
  // 2 has an effect.
  const Case cases[] = {
      {"keyboard and mouse", false, {{6, 6, {1, 1, 0}}}},
      {"the same twice", false, {{6, 6, {1, 1, 0}}, {6, 0, {1, 1, 0}}}},
      {"keyboard after both", false, {{6, 6, {1, 1, 0}}, {2, 0, {1, 0, 0}}}},
      {"controller alone, none attached", false, {{8, 0, {0, 0, 0}}}},
      {"controller alone", true, {{8, 8, {0, 0, 1}}}},
      {"all, then none", true, {{14, 14, {1, 1, 1}}, {0, 0, {0, 0, 0}}}},
      {"mouse, then all", true, {{4, 4, {0, 1, 0}}, {14, 10, {1, 1, 1}}}},
      {"bits other than devices", false, {{0xF1 | 2, 2, {1, 0, 0}}}},
  };
  for (const Case& c : cases) {
    // A script of its own for each case starts the device counts at zero and keeps the fixture's
    // manager out of them.
    ScriptedInput caseScript;
    if (c.controllerAttached) caseScript.AttachController();
    IInput* manager = CreateInputObject();
    // Init() below hands this reference to the manager, which returns it when released at the end
    // of the case.
    core.AddRef();
    ASSERT_EQ(manager->Init(&core, kInstance, kWindow), S_OK);
    for (const Step& step : c.steps) {
      unsigned created = kUntouched;
      EXPECT_EQ(manager->UseDevices(step.devices, &created), S_OK) << c.name;
      EXPECT_EQ(created, step.created) << c.name << ", devices " << step.devices;
      ExpectOpen({caseScript.OpenDevices(DeviceKind::Keyboard), caseScript.OpenDevices(DeviceKind::Mouse),
                  caseScript.OpenDevices(DeviceKind::Joystick)},
                 step.open, c.name);
    }
    manager->Release();
  }
  // Asking for a controller when none is attached is not an error: it is only absent from the
  // created bits.
  EXPECT_EQ(Errors(), 0);
}

TEST_F(TSInputTest, UseDevicesAcquiresAndWorksWithoutACreatedOut) {
  EXPECT_EQ(input->UseDevices(InputDevices::Keyboard | InputDevices::Mouse, nullptr), S_OK);
  ExpectOpen(Open(), {1, 1, 0}, "");
  EXPECT_TRUE(script.IsAcquired(DeviceKind::Keyboard));
  EXPECT_TRUE(script.IsAcquired(DeviceKind::Mouse));
}

// Devices are made in the order keyboard, mouse, joystick, and the first failure ends the call.
// What was opened before it stays open, and the created output is not written.
TEST_F(TSInputTest, UseDevicesFailuresKeepWhatWasMade) {
  struct Case {
    const char* failingCall;
    unsigned devices;
    const char* message;
    OpenCounts open;
  };
  // A device counts as open as soon as CreateDevice has succeeded. A failing
  // Keyboard.SetDataFormat therefore leaves {1, 0, 0}, while a failing Keyboard.CreateDevice
  // leaves {0, 0, 0}. A failed enumeration is logged with the message for creating the joystick.
  const Case cases[] = {
      {"Keyboard.CreateDevice", 14, "IDirectInput8::CreateDevice() failed for the Keyboard !", {0, 0, 0}},
      {"Keyboard.SetDataFormat", 14, "-", {1, 0, 0}},
      {"Keyboard.SetCooperativeLevel", 14, "-", {1, 0, 0}},
      {"Mouse.CreateDevice", 14, "IDirectInput8::CreateDevice() failed for the Mouse !", {1, 0, 0}},
      {"Mouse.SetDataFormat", 14, "-", {1, 1, 0}},
      {"Mouse.SetCooperativeLevel", 14, "-", {1, 1, 0}},
      {"EnumDevices", 14, "IDirectInput8::CreateDevice() failed for the Joystick !", {1, 1, 0}},
      {"Joystick.SetDataFormat", 8, "-", {0, 0, 1}},
      {"Joystick.SetCooperativeLevel", 8, "-", {0, 0, 1}},
  };
  for (const Case& c : cases) {
    ScriptedInput caseScript;
    caseScript.AttachController();
    IInput* manager = CreateInputObject();
    core.AddRef();
    ASSERT_EQ(manager->Init(&core, kInstance, kWindow), S_OK);
    // Set after Init(), so that the failure strikes inside UseDevices().
    caseScript.Fail(c.failingCall, DIERR_NOTINITIALIZED);
    log.Clear();
    unsigned created = kUntouched;
    EXPECT_EQ(manager->UseDevices(c.devices, &created), TSE_SUBFUNCTION) << c.failingCall;
    EXPECT_EQ(created, kUntouched) << c.failingCall;
    EXPECT_EQ(log.Count("Error : "), 1) << c.failingCall;
    EXPECT_TRUE(
        log.Contains("[TSInput::UseDevices()] Error : \"Called function return DIERR_NOTINITIALIZED "
                     "(0x80070015), Msg : '" +
                     std::string(c.message) + "'\""))
        << log.Text();
    EXPECT_TRUE(log.Contains("See : \"tsinput\"")) << c.failingCall;
    ExpectOpen({caseScript.OpenDevices(DeviceKind::Keyboard), caseScript.OpenDevices(DeviceKind::Mouse),
                caseScript.OpenDevices(DeviceKind::Joystick)},
               c.open, c.failingCall);
    // The devices were not acquired: the call ended before that step.
    EXPECT_FALSE(caseScript.IsAcquired(DeviceKind::Keyboard)) << c.failingCall;
    manager->Release();
  }
}

TEST_F(TSInputTest, FirstControllerThatOpensIsTaken) {
  script.AttachController("broken");
  script.AttachController("working");
  script.AttachController("unused");
  // One failure, met by the first controller tried. The second then opens, and the third is never
  // tried, which is why the expected calls hold two Joystick.CreateDevice entries and not three.
  script.Fail("Joystick.CreateDevice", DIERR_DEVICENOTREG);
  // Drops the calls made by Init(), since the whole list is compared below.
  script.ClearCalls();
  unsigned created = kUntouched;
  EXPECT_EQ(input->UseDevices(InputDevices::Joystick, &created), S_OK);
  EXPECT_EQ(created, InputDevices::Joystick);
  EXPECT_EQ(script.OpenDevices(DeviceKind::Joystick), 1);
  // The data format comes before Acquire because DirectInput refuses to acquire a device without
  // one.
  const std::vector<std::string> expected = {"EnumDevices",
                                             "Joystick.CreateDevice",
                                             "Joystick.CreateDevice",
                                             "Joystick.SetDataFormat",
                                             "Joystick.SetCooperativeLevel",
                                             "Joystick.Acquire"};
  EXPECT_EQ(script.Calls(), expected);
  EXPECT_EQ(Errors(), 0);
}

TEST_F(TSInputTest, SetActiveGoesOverKeyboardJoystickMouseAndIgnoresResults) {
  script.AttachController();
  ASSERT_EQ(input->UseDevices(14, nullptr), S_OK);
  script.ClearCalls();
  EXPECT_EQ(input->SetActive(false), S_OK);
  EXPECT_FALSE(script.IsAcquired(DeviceKind::Mouse));
  // The refused keyboard must neither stop the joystick and the mouse after it nor change the S_OK
  // result.
  script.Fail("Keyboard.Acquire", E_FAIL);
  EXPECT_EQ(input->SetActive(true), S_OK);
  const std::vector<std::string> expected = {"Keyboard.Unacquire", "Joystick.Unacquire", "Mouse.Unacquire",
                                             "Keyboard.Acquire",   "Joystick.Acquire",   "Mouse.Acquire"};
  EXPECT_EQ(script.Calls(), expected);
  EXPECT_FALSE(script.IsAcquired(DeviceKind::Keyboard));
  EXPECT_TRUE(script.IsAcquired(DeviceKind::Joystick));
  EXPECT_EQ(Errors(), 0);
}

// Selects which of the three state calls Read() makes.
enum class Device { Keyboard, Mouse, Joystick };

// One read into a record pre-filled with kFill; true when it was written.
HRESULT Read(IInput* input, Device device, bool* written) {
  // 256 bytes is the size of the keyboard state, and both structures fit into it.
  BYTE record[256];
  std::memset(record, kFill, sizeof(record));
  HRESULT hr = E_NOTIMPL;
  size_t size = 0;
  switch (device) {
    case Device::Keyboard:
      hr = input->GetKeyboardState(record);
      size = 256;
      break;
    case Device::Mouse:
      hr = input->GetMouseState(reinterpret_cast<DIMOUSESTATE*>(record));
      size = sizeof(DIMOUSESTATE);
      break;
    case Device::Joystick:
      hr = input->GetJoystickState(reinterpret_cast<DIJOYSTATE*>(record));
      size = sizeof(DIJOYSTATE);
      break;
  }
  *written = false;
  // One changed byte is enough. Even an idle state counts as written, because its zeros differ
  // from the fill value.
  for (size_t i = 0; i < size; ++i) *written = *written || record[i] != kFill;
  return hr;
}

// Each row injects failures into one read and gives the result, the logged error and whether the
// caller's record may change. A record is written only by a read that returns S_OK.
TEST_F(TSInputTest, ReadsPerDeviceAndInjectedFailure) {
  // The next calls of that name, as many as times says, return hr; later ones work again.
  struct Failure {
    const char* call;
    HRESULT hr;
    int times;
  };
  struct Case {
    Device device;
    std::vector<Failure> failures;
    HRESULT expected;
    const char* errorName;  // of the one Error entry, or NULL for none
    bool written;
  };
  // A lost device is acquired again and tried once more, so one loss is recovered and two in a row
  // are an error. A denied acquire is a quiet E_FAIL for the keyboard but a logged error for the
  // mouse and the joystick. The joystick recovers when Poll loses it. An unplugged Poll gives
  // S_FALSE, and so does a loss in GetDeviceState, where the device is acquired again but this
  // read yields nothing.
  const Case cases[] = {
      {Device::Keyboard, {}, S_OK, nullptr, true},
      {Device::Keyboard, {{"Keyboard.GetDeviceState", DIERR_INPUTLOST, 1}}, S_OK, nullptr, true},
      {Device::Keyboard,
       {{"Keyboard.GetDeviceState", DIERR_INPUTLOST, 1}, {"Keyboard.Acquire", E_ACCESSDENIED, 1}},
       E_FAIL,
       nullptr,
       false},
      {Device::Keyboard,
       {{"Keyboard.GetDeviceState", DIERR_INPUTLOST, 1}, {"Keyboard.Acquire", DIERR_NOTINITIALIZED, 1}},
       TSE_SUBFUNCTION,
       "DIERR_NOTINITIALIZED",
       false},
      {Device::Keyboard, {{"Keyboard.GetDeviceState", DIERR_INPUTLOST, 2}}, TSE_SUBFUNCTION, "DIERR_INPUTLOST", false},
      {Device::Mouse, {}, S_OK, nullptr, true},
      {Device::Mouse, {{"Mouse.GetDeviceState", DIERR_NOTACQUIRED, 1}}, S_OK, nullptr, true},
      {Device::Mouse,
       {{"Mouse.GetDeviceState", DIERR_INPUTLOST, 1}, {"Mouse.Acquire", E_ACCESSDENIED, 1}},
       TSE_SUBFUNCTION,
       "E_ACCESSDENIED",
       false},
      {Device::Mouse, {{"Mouse.GetDeviceState", DIERR_INPUTLOST, 2}}, TSE_SUBFUNCTION, "DIERR_INPUTLOST", false},
      {Device::Joystick, {}, S_OK, nullptr, true},
      {Device::Joystick, {{"Joystick.Poll", DIERR_NOTACQUIRED, 1}}, S_OK, nullptr, true},
      {Device::Joystick, {{"Joystick.Poll", DIERR_INPUTLOST, 1}}, S_OK, nullptr, true},
      {Device::Joystick,
       {{"Joystick.Poll", DIERR_INPUTLOST, 1}, {"Joystick.Acquire", E_ACCESSDENIED, 1}},
       TSE_SUBFUNCTION,
       "E_ACCESSDENIED",
       false},
      {Device::Joystick, {{"Joystick.Poll", DIERR_INPUTLOST, 2}}, TSE_SUBFUNCTION, "DIERR_INPUTLOST", false},
      {Device::Joystick, {{"Joystick.Poll", DIERR_UNPLUGGED, 1}}, S_FALSE, nullptr, false},
      {Device::Joystick, {{"Joystick.Poll", E_FAIL, 1}}, TSE_SUBFUNCTION, "E_FAIL", false},
      {Device::Joystick, {{"Joystick.GetDeviceState", DIERR_INPUTLOST, 1}}, S_FALSE, nullptr, false},
      {Device::Joystick,
       {{"Joystick.GetDeviceState", DIERR_INPUTLOST, 1}, {"Joystick.Acquire", DIERR_UNPLUGGED, 1}},
       TSE_SUBFUNCTION,
       "DIERR_UNPLUGGED",
       false},
  };
  int index = script.AttachController();
  ASSERT_EQ(input->UseDevices(14, nullptr), S_OK);
  script.SetKey(DIK_SPACE, true);
  DIJOYSTATE joystick{};
  joystick.lX = 1234;
  script.SetController(index, joystick);
  int caseNumber = 0;
  for (const Case& c : cases) {
    ++caseNumber;
    script.SetMouse({7, 0, 0, {}});
    // The counts are chosen so that one read uses them all up; a failure left over would strike in
    // the next case.
    for (const Failure& failure : c.failures) script.Fail(failure.call, failure.hr, failure.times);
    log.Clear();
    bool written = false;
    EXPECT_EQ(Read(input, c.device, &written), c.expected) << "case " << caseNumber;
    EXPECT_EQ(written, c.written) << "case " << caseNumber;
    // A row with an error name expects exactly one entry, and a row without one expects none, so a
    // recovered loss must not be logged.
    EXPECT_EQ(Errors(), c.errorName ? 1 : 0) << "case " << caseNumber << log.Text();
    if (c.errorName) {
      EXPECT_TRUE(log.Contains("Called function return " + std::string(c.errorName) + " (")) << log.Text();
      EXPECT_TRUE(log.Contains("Msg : '-'")) << log.Text();
    }
    // Leave every device acquired for the next case.
    input->SetActive(true);
  }
}

// A device can be absent because it was never asked for, because a later UseDevices() dropped it,
// or because no controller was attached. In each case the read returns E_FAIL without a backend
// call, a log entry or a change to the record.
TEST_F(TSInputTest, ReadOfADeviceNotMadeFailsWithoutTouchingAnything) {
  struct Case {
    const char* name;
    unsigned devices;
    bool dropFirst;
    Device device;
  };
  const Case cases[] = {
      {"keyboard never asked", InputDevices::Mouse, false, Device::Keyboard},
      {"keyboard dropped", InputDevices::Mouse, true, Device::Keyboard},
      {"mouse never asked", InputDevices::Keyboard, false, Device::Mouse},
      {"mouse dropped", InputDevices::Keyboard, true, Device::Mouse},
      {"no controller attached", InputDevices::Joystick, false, Device::Joystick},
      {"controller dropped", InputDevices::Keyboard, true, Device::Joystick},
  };
  for (const Case& c : cases) {
    ScriptedInput caseScript;
    // Attached only where all three devices are made first, so that the row without a controller
    // really has none.
    if (c.dropFirst) caseScript.AttachController();
    IInput* manager = CreateInputObject();
    core.AddRef();
    ASSERT_EQ(manager->Init(&core, kInstance, kWindow), S_OK);
    if (c.dropFirst) {
      ASSERT_EQ(manager->UseDevices(14, nullptr), S_OK);
    }
    // In the dropping rows this second call names another device, which closes the one that is
    // read below.
    ASSERT_EQ(manager->UseDevices(c.devices, nullptr), S_OK);
    caseScript.ClearCalls();
    log.Clear();
    bool written = true;
    EXPECT_EQ(Read(manager, c.device, &written), E_FAIL) << c.name;
    EXPECT_FALSE(written) << c.name;
    EXPECT_TRUE(caseScript.Calls().empty()) << c.name;
    EXPECT_EQ(log.Text(), "") << c.name;
    manager->Release();
  }
}

// The joystick was not made here, and yet its read reports the null pointer as an error instead of
// the quiet E_FAIL for an absent device: the argument is checked first.
TEST_F(TSInputTest, NullRecordIsAnInvalidCall) {
  ASSERT_EQ(input->UseDevices(6, nullptr), S_OK);
  EXPECT_EQ(input->GetKeyboardState(nullptr), TSE_SUBFUNCTION);
  EXPECT_EQ(input->GetMouseState(nullptr), TSE_SUBFUNCTION);
  EXPECT_EQ(input->GetJoystickState(nullptr), TSE_SUBFUNCTION);
  EXPECT_EQ(log.Count("Msg : 'Invalid Call/Param'"), 3);
  EXPECT_TRUE(log.Contains("[TSInput::GetKeyboardState()] Error : \"Called function return E_INVALIDARG"));
}

TEST_F(TSInputTest, WindowInTheBackgroundDeniesTheKeyboardQuietlyAndTheMouseLoudly) {
  ASSERT_EQ(input->UseDevices(6, nullptr), S_OK);
  script.SetKey(DIK_ESCAPE, true);
  // The devices stay open but are no longer available to the manager, so each read tries to
  // acquire its device and is denied.
  script.SetForeground(false);
  bool written = true;
  EXPECT_EQ(Read(input, Device::Keyboard, &written), E_FAIL);
  EXPECT_FALSE(written);
  EXPECT_EQ(log.Text(), "");
  // The same denial that the keyboard read passes over in silence is logged as an error for the
  // mouse.
  EXPECT_EQ(Read(input, Device::Mouse, &written), TSE_SUBFUNCTION);
  EXPECT_FALSE(written);
  EXPECT_TRUE(log.Contains("[TSInput::GetMouseState()] Error : \"Called function return E_ACCESSDENIED (0x80070005)"));

  // Back in front, the next reads acquire again by themselves.
  script.SetForeground(true);
  KeyboardState keys{};
  EXPECT_EQ(input->GetKeyboardState(keys), S_OK);
  EXPECT_EQ(keys[DIK_ESCAPE], 0x80);
  EXPECT_EQ(Read(input, Device::Mouse, &written), S_OK);
}

// SetActive(false) gives the keyboard up only for the moment. The next read finds it not acquired,
// takes it back and succeeds without a log entry.
TEST_F(TSInputTest, ReadAfterDeactivationAcquiresAgain) {
  ASSERT_EQ(input->UseDevices(InputDevices::Keyboard, nullptr), S_OK);
  script.SetKey(DIK_F1, true);
  input->SetActive(false);
  EXPECT_FALSE(script.IsAcquired(DeviceKind::Keyboard));
  KeyboardState keys{};
  EXPECT_EQ(input->GetKeyboardState(keys), S_OK);
  EXPECT_EQ(keys[DIK_F1], 0x80);
  EXPECT_TRUE(script.IsAcquired(DeviceKind::Keyboard));
  EXPECT_EQ(log.Text(), "");
}

TEST_F(TSInputTest, DestructorReleasesDevicesThenDirectInputThenDetaches) {
  script.AttachController();
  ASSERT_EQ(input->UseDevices(14, nullptr), S_OK);
  script.ClearCalls();
  // Destroy() clears input, so the address is kept for the comparison with the detached entry. It
  // is not called through again.
  IInput* manager = input;
  Destroy();
  // The same order as SetActive(false): keyboard, joystick, mouse.
  const std::vector<std::string> expected = {"Keyboard.Unacquire", "Joystick.Unacquire", "Mouse.Unacquire"};
  EXPECT_EQ(script.Calls(), expected);
  ExpectOpen(Open(), {0, 0, 0}, "");
  EXPECT_EQ(script.LiveDirectInputs(), 0);
  EXPECT_TRUE(log.Contains("[TSInput::Destructor()] Input Engine correctly shutdown\n")) << log.Text();
  EXPECT_EQ(log.Count("Warning"), 0);
  EXPECT_EQ(core.detached, std::vector<IObject*>{manager});
  // Only the reference of the fixture's own core object is left.
  EXPECT_EQ(core.GetRefCount(), 1u);
}

TEST_F(TSInputTest, DestructorReleasesAnOutsideHoldOnDirectInput) {
  ASSERT_EQ(input->UseDevices(6, nullptr), S_OK);
  IDirectInput8A* directInput = script.LastDirectInput();
  ASSERT_NE(directInput, nullptr);
  // Two references beyond the manager's own are the 2 in the warning. The destructor releases them
  // as well, so the test must not do so itself.
  directInput->AddRef();
  directInput->AddRef();
  Destroy();
  EXPECT_TRUE(log.Contains("[TSInput::Destructor()] Warning : \"TSInput: DirectInput8 Interface (count = 2 ) !\"\n"))
      << log.Text();
  EXPECT_FALSE(log.Contains("correctly shutdown"));
  EXPECT_EQ(script.LiveDirectInputs(), 0);
  // An outside hold on DirectInput does not keep the manager from detaching or from giving back
  // its core reference.
  EXPECT_EQ(core.detached.size(), 1u);
  EXPECT_EQ(core.GetRefCount(), 1u);
}

// Two ways to fail, which differ in whether the manager has kept the core by then, and so in what
// its destructor has to give back.
TEST_F(TSInputTest, InitFailures) {
  // No core: nothing is kept, so the destructor has nothing to detach from.
  IInput* coreless = CreateInputObject();
  EXPECT_EQ(coreless->Init(nullptr, kInstance, kWindow), TSE_SUBFUNCTION);
  EXPECT_TRUE(
      log.Contains("[TSInput::Init()] Error : \"Called function return E_INVALIDARG (0x80070057), "
                   "Msg : 'Invalid Call/Param'\""));
  EXPECT_EQ(coreless->Release(), 0u);
  EXPECT_TRUE(core.detached.empty());

  // No DirectInput: the core is kept and given back; devices cannot be made.
  script.Fail("DirectInput8Create", E_OUTOFMEMORY);
  IInput* manager = CreateInputObject();
  core.AddRef();
  // Clears the entries of the first part, so that the checks below see those of this manager
  // alone.
  log.Clear();
  EXPECT_EQ(manager->Init(&core, kInstance, kWindow), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("Called function return E_OUTOFMEMORY (0x8007000E), Msg : 'DirectInput8Create() failed !'"));
  unsigned created = kUntouched;
  // A manager whose Init() failed can still be called: UseDevices() logs a failed assertion and
  // leaves the output alone.
  EXPECT_EQ(manager->UseDevices(6, &created), TSE_SUBFUNCTION);
  EXPECT_EQ(created, kUntouched);
  EXPECT_TRUE(log.Contains("Msg : 'Assertion Failed'"));
  // The core was stored before DirectInput failed, so releasing this manager must lower the count
  // by exactly one.
  unsigned before = core.GetRefCount();
  EXPECT_EQ(manager->Release(), 0u);
  EXPECT_EQ(core.GetRefCount(), before - 1);
  // The fixture's manager is still alive and the coreless one never detached, which leaves this
  // one as the only entry.
  EXPECT_EQ(core.detached, std::vector<IObject*>{manager});
  // Without DirectInput there was nothing to shut down, so the line about a correct shutdown is
  // not logged.
  EXPECT_FALSE(log.Contains("correctly shutdown"));
}

}  // namespace
