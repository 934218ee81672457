// The input manager made by the real core, on the scripted window and input
// backends: it is attached, initialised and detached as the core expects.
#include <gtest/gtest.h>

#include "core/ICore.h"
#include "core/String.h"
#include "input/IInput.h"
#include "input/InputDevices.h"
#include "platform/dinput/ScriptedInput.h"
#include "platform/window/ScriptedWindow.h"
#include "support/LogCapture.h"

namespace {

TEST(TSInputCoreTest, CoreMakesTheManagerAndSeesItDetach) {
  // Both scripted backends are in place before the core makes its window or the input manager.
  ScriptedWindow windows;
  ScriptedInput script;
  LogCapture log;
  ICore* core = nullptr;
  ASSERT_EQ(CreateCore(&core), S_OK);
  ASSERT_EQ(core->Init(nullptr, "Tessaront Sample", 640, 480), S_OK) << log.Text();
  IInput* input = nullptr;
  ASSERT_EQ(core->CreateInput(&input), S_OK) << log.Text();
  // AddRef() returns the new count, which makes it a way to read it. The Release() below undoes
  // the extra reference.
  EXPECT_EQ(core->AddRef(), 3u) << "the application's, the manager's and this one";
  core->Release();

  unsigned created = 0;
  ASSERT_EQ(input->UseDevices(InputDevices::Keyboard | InputDevices::Mouse, &created), S_OK);
  EXPECT_EQ(created, InputDevices::Keyboard | InputDevices::Mouse);
  script.SetKey(DIK_S, true);
  KeyboardState keys{};
  EXPECT_EQ(input->GetKeyboardState(keys), S_OK);
  // DirectInput marks a pressed key with the high bit of its byte.
  EXPECT_EQ(keys[DIK_S], 0x80);

  // The manager goes first: it detaches and gives back its core reference, so the core's own
  // Release() can reach 0 with no manager left to complain about.
  EXPECT_EQ(input->Release(), 0u);
  EXPECT_TRUE(log.Contains("[TSInput::Destructor()] Input Engine correctly shutdown\n"));
  EXPECT_EQ(core->Release(), 0u);
  EXPECT_FALSE(log.Contains("IInput not detached")) << log.Text();
  EXPECT_FALSE(log.Contains("Unknow manager")) << log.Text();
  EXPECT_TRUE(log.Contains("Tessaront Engine correctly shutdown")) << log.Text();
}

}  // namespace
