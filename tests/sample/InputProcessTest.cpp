/*
 * Drives InputProcess one frame at a time with scripted keys, mouse and clock, and checks its
 * return value, the shared settings, the help text and the camera it hands to the graphics fake.
 * Frame advances the clock, restores the help heading and makes the call. The settings and the
 * clock source are process-wide, so the fixture resets them before a test and detaches the clock
 * afterwards. Tests that loop over camera cases call SetUp again, which restores the settings but
 * leaves the fake input's keys for them to clear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphics/ShadowDebugFlags.h"
#include "platform/base/PerformanceCounter.h"
#include "sample/InputProcess.h"
#include "sample/SampleFakes.h"
#include "sample/SampleState.h"

namespace {

// The counter runs in nanoseconds, so a default frame of 16 ms adds 16,000,000.
constexpr LONGLONG kMs = 1000000;

class InputProcessTest : public testing::Test {
 protected:
  // Puts the eye at the origin looking along +z, so expected positions equal the movement itself.
  // The clock is left alone and keeps rising when a test calls this again.
  void SetUp() override {
    TheSampleState() = SampleState();
    DrawShadowVolume = false;
    DrawPossibleSilhouette = false;
    SetPerformanceCounterSource([this] { return clock; });
    TheSampleState().eye = {0, 0, 0};
    TheSampleState().lookAt = {0, 0, 1};
  }
  // The source lambda captures this fixture, so it has to be removed before the fixture is
  // destroyed.
  void TearDown() override { SetPerformanceCounterSource(nullptr); }

  // One frame, `ms` after the previous one.
  HRESULT Frame(LONGLONG ms = 16, IModel* skeletalModel = nullptr) {
    clock += ms * kMs;
    // InputProcess appends its lines to this text; without the reset they would pile up from frame
    // to frame.
    TheSampleState().helpText = "Controls :";
    return InputProcess(&input, &graphics, skeletalModel);
  }

  LONGLONG clock = 1000 * kMs;
  FakeInput input;
  FakeGraphics graphics;
};

TEST_F(InputProcessTest, UnreadableInputSkipsTheFrame) {
  for (HRESULT* failing : {&input.keyboardResult, &input.mouseResult}) {
    // Both results are restored first, so exactly one device fails in each pass.
    input.keyboardResult = input.mouseResult = S_OK;
    *failing = DIERR_NOTACQUIRED;
    // Escape is held to show that the failed read wins: the result is S_FALSE, not the E_FAIL that
    // ends the program.
    input.Press(DIK_ESCAPE);
    EXPECT_EQ(Frame(), S_FALSE);
    EXPECT_EQ(graphics.cameraCalls, 0);
    EXPECT_EQ(TheSampleState().helpText == "Controls :", true);
  }
}

TEST_F(InputProcessTest, EscapeEndsTheProgram) {
  input.Press(DIK_ESCAPE);
  EXPECT_EQ(Frame(), E_FAIL);
  // The program ends before the camera is set for that frame.
  EXPECT_EQ(graphics.cameraCalls, 0);
}

TEST_F(InputProcessTest, HelpTextAtTheStartValues) {
  EXPECT_EQ(Frame(), S_OK);
  EXPECT_STREQ(TheSampleState().helpText.GetText(),
               "Controls :"
               "\n'S' for Standard lightning"
               "\n'L' to freeze the light's movement"
               "\n'V' to draw the Shadow Volume"
               "\n'P' to draw the Possible Silhouette"
               "\n'F' for Wireframe filling"
               "\nFor the camera : Use the arrow keys\n and the Mouse (press the left button)"
               "\n'F1' for showing this help");
}

// Counted from the flip in the second frame, the third frame comes at 400 ms and changes nothing.
// The fourth comes at 600 ms, past the half second, and flips the setting back.
TEST_F(InputProcessTest, TogglesActAFrameLateThenEveryHalfSecond) {
  struct Case {
    BYTE key;
    bool* setting;
    const char* helpAfterFlip;
  };
  SampleState& s = TheSampleState();
  const Case cases[] = {
      {DIK_S, &s.useStencilShadow, "'S' for Stencil Shadow"},
      {DIK_L, &s.lightMoving, "'L' to unfreeze the light's movement"},
      {DIK_V, &DrawShadowVolume, "'V' to not draw the Shadow Volume"},
      {DIK_P, &DrawPossibleSilhouette, "'P' to not draw the Possible Silhouette"},
      {DIK_F, &s.wireframe, "'F' for Solid filling"},
      {DIK_F1, &s.helpShown, "'F1' for not showing this help"},
  };
  for (const Case& c : cases) {
    bool start = *c.setting;
    input.Press(c.key);
    Frame();
    EXPECT_EQ(*c.setting, start) << "first sighting only starts the clock";
    Frame();
    EXPECT_EQ(*c.setting, !start);
    EXPECT_NE(std::string(s.helpText.GetText()).find(c.helpAfterFlip), std::string::npos) << c.helpAfterFlip;
    Frame(400);  // held, within the delay
    EXPECT_EQ(*c.setting, !start);
    Frame(200);  // past 0.5 s
    EXPECT_EQ(*c.setting, start);
    // Released for one frame, so the next case starts with a single key held.
    input.Press(c.key, false);
    Frame();
  }
  // Of these keys, only S reaches the graphics manager: stencil shadows start on, so its two flips
  // report false, then true.
  EXPECT_EQ(graphics.stencilCalls, (std::vector<bool>{false, true}));
}

// The flip happens in the second frame. The new press is seen 200 ms later, still inside the half
// second, so the setting stays on.
TEST_F(InputProcessTest, TwoPressesWithinTheDelayFlipOnce) {
  input.Press(DIK_V);
  Frame();
  Frame();
  ASSERT_TRUE(DrawShadowVolume);
  input.Press(DIK_V, false);
  Frame(100);
  input.Press(DIK_V);
  Frame(100);
  EXPECT_TRUE(DrawShadowVolume);
}

// One frame moves 10 units per axis. Opposite keys cancel, and two directions add up without being
// normalised, so Up with Right gives (10, 0, 10).
TEST_F(InputProcessTest, ArrowKeysMoveTheCamera) {
  struct Case {
    std::initializer_list<BYTE> keys;
    D3DXVECTOR3 eye;
  };
  // Looking along +z with up +y: right is +x (up x direction).
  const Case cases[] = {
      {{DIK_UP}, {0, 0, 10}},
      {{DIK_DOWN}, {0, 0, -10}},
      {{DIK_UP, DIK_DOWN}, {0, 0, 0}},
      {{DIK_RIGHT}, {10, 0, 0}},
      {{DIK_LEFT}, {-10, 0, 0}},
      {{DIK_RIGHT, DIK_LEFT}, {0, 0, 0}},
      {{DIK_UP, DIK_RIGHT}, {10, 0, 10}},
  };
  for (const Case& c : cases) {
    SetUp();
    for (BYTE& k : input.keys) k = 0;
    for (BYTE k : c.keys) input.Press(k);
    ASSERT_EQ(Frame(), S_OK);
    EXPECT_FLOAT_EQ(graphics.eye.x, c.eye.x);
    EXPECT_FLOAT_EQ(graphics.eye.z, c.eye.z);
    // The look-at point has to travel with the eye, or moving would also turn the view.
    EXPECT_FLOAT_EQ(graphics.at.z - graphics.eye.z, 1.0f);
    EXPECT_FLOAT_EQ(graphics.up.y, 1.0f);
  }
}

// Only the sign of the motion counts: dx of 1 and of 500 both turn by 0.07. Moving the mouse up
// looks up, and holding Page Up inverts that, so dy of 4 gives 0.07 instead of -0.07.
TEST_F(InputProcessTest, MouseTurnsByAFixedStepWhileTheLeftButtonIsDown) {
  struct Case {
    LONG dx, dy;
    bool button, pageUp;
    float yaw, pitch;  // expected turn of the view direction, radians
  };
  const Case cases[] = {
      {5, 0, false, false, 0, 0},      {1, 0, true, false, 0.07f, 0},  {500, 0, true, false, 0.07f, 0},
      {-3, 0, true, false, -0.07f, 0}, {0, -4, true, false, 0, 0.07f}, {0, 4, true, false, 0, -0.07f},
      {0, 4, true, true, 0, 0.07f},
  };
  for (const Case& c : cases) {
    SetUp();
    for (BYTE& k : input.keys) k = 0;
    if (c.pageUp) input.Press(DIK_PRIOR);
    input.mouse = {c.dx, c.dy, 0, {BYTE(c.button ? 0x80 : 0), 0, 0, 0}};
    ASSERT_EQ(Frame(), S_OK);
    D3DXVECTOR3 d = {graphics.at.x - graphics.eye.x, graphics.at.y - graphics.eye.y, graphics.at.z - graphics.eye.z};
    // Left-handed: a positive turn about +y swings the view towards +x, and
    // a positive turn about d x up lifts it.
    EXPECT_NEAR(std::atan2(d.x, d.z), c.yaw, 1e-5) << c.dx << "," << c.dy;
    // asin gives the pitch because the view direction starts with length one and turning keeps it
    // so.
    EXPECT_NEAR(std::asin(d.y), c.pitch, 1e-5) << c.dx << "," << c.dy;
  }
}

// Up is held as well, so any movement added to the reset would show as a z other than -300.
TEST_F(InputProcessTest, ResetWinsOverMovement) {
  struct Case {
    BYTE key;
    int button;
  };
  // A key of 0 and a button of -1 mean none. Button 0 is missing because it turns the view
  // instead.
  const Case cases[] = {{DIK_RETURN, -1}, {DIK_NUMPADENTER, -1}, {0, 1}, {0, 2}, {0, 3}};
  for (const Case& c : cases) {
    SetUp();
    for (BYTE& k : input.keys) k = 0;
    input.mouse = {};
    input.Press(DIK_UP);
    if (c.key) input.Press(c.key);
    if (c.button > 0) input.mouse.rgbButtons[c.button] = 0x80;
    ASSERT_EQ(Frame(), S_OK);
    EXPECT_FLOAT_EQ(graphics.eye.x, 75.0f);
    EXPECT_FLOAT_EQ(graphics.eye.y, 88.0f);
    EXPECT_FLOAT_EQ(graphics.eye.z, -300.0f);
    EXPECT_FLOAT_EQ(graphics.at.z, -299.0f);
  }
}

TEST_F(InputProcessTest, AnimationKeysStartTheSkeletalModelsAnimationsEveryFrameWhileHeld) {
  using Started = FakeModel::Started;
  struct Case {
    std::initializer_list<BYTE> keys;
    std::vector<Started> perFrame;
  };
  const Case cases[] = {
      {{}, {}},
      {{DIK_SPACE}, {{6, 6.0f}}},
      {{DIK_LSHIFT}, {{4, 10.0f}}},
      {{DIK_RSHIFT}, {{4, 10.0f}}},
      {{DIK_LCONTROL}, {{4, 10.0f}}},
      {{DIK_RCONTROL}, {{4, 10.0f}}},
      {{DIK_LSHIFT, DIK_RCONTROL}, {{4, 10.0f}}},  // one start however many are held
      {{DIK_RSHIFT, DIK_SPACE}, {{6, 6.0f}, {4, 10.0f}}},
      {{DIK_A, DIK_RETURN}, {}},
  };
  for (const Case& c : cases) {
    for (BYTE& k : input.keys) k = 0;
    for (BYTE k : c.keys) input.Press(k);
    // A new model per case, so its list holds just the two frames below.
    FakeModel model;
    ASSERT_EQ(Frame(16, &model), S_OK);
    ASSERT_EQ(Frame(16, &model), S_OK);  // no repeat delay: again in the next frame
    // Two identical frames must give the per-frame list twice over, in the same order; Space's
    // animation comes before the modifier keys'.
    std::vector<Started> twice = c.perFrame;
    twice.insert(twice.end(), c.perFrame.begin(), c.perFrame.end());
    EXPECT_EQ(model.started, twice) << "case with " << c.keys.size() << " keys";
    // Without a model the same keys are ignored.
    EXPECT_EQ(Frame(16, nullptr), S_OK);
  }
}

// The failure code comes back unchanged, not turned into E_FAIL.
TEST_F(InputProcessTest, CameraFailureIsReturned) {
  graphics.cameraResult = TSE_SUBFUNCTION;
  EXPECT_EQ(Frame(), TSE_SUBFUNCTION);
}

}  // namespace
