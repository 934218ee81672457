// The demo's main loop over fake managers and a fake font, on a scripted clock.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/GetTime.h"
#include "graphics/ShadowDebugFlags.h"
#include "platform/base/PerformanceCounter.h"
#include "sample/Sample.h"
#include "sample/SampleFakes.h"
#include "sample/SampleState.h"
#include "support/AllocationCounter.h"
#include "support/LogCapture.h"

namespace {

constexpr LONGLONG kSecond = 1000000000;

class SampleLoopTest : public testing::Test {
 protected:
  void SetUp() override {
    TheSampleState() = SampleState();
    DrawShadowVolume = false;
    DrawPossibleSilhouette = false;
    // GetTime counts from its first call in the process: shift the counter
    // so that the loop starts at exactly 10 s, where quarter seconds are
    // exact floats.
    SetPerformanceCounterSource([this] { return counter; });
    counter -= static_cast<LONGLONG>(std::llround(GetTime() * 1e9L)) - 10 * kSecond;
    objects.core = &core;
    objects.graphics = &graphics;
    objects.input = &input;
    objects.font = &font;
  }
  void TearDown() override { SetPerformanceCounterSource(nullptr); }

  // Runs the loop; before iteration i (from 0) the clock has advanced by
  // steps[i] seconds and script(i) has run. After the last step Escape ends
  // the loop.
  HRESULT Run(const std::vector<double>& steps, const std::function<void(size_t)>& script = nullptr) {
    size_t iteration = 0;
    testing::internal::CaptureStdout();
    HRESULT hr = SampleMainLoop(objects, clock, [&](unsigned) {
      if (iteration < steps.size()) {
        counter += static_cast<LONGLONG>(steps[iteration] * kSecond);
        if (script) script(iteration);
      } else {
        input.Press(DIK_ESCAPE);
      }
      ++iteration;
    });
    testing::internal::GetCapturedStdout();
    return hr;
  }

  // The texts queued in the frame'th drawn frame (from 0): five per frame.
  std::vector<QueuedText> TextsOfFrame(size_t frame) const {
    std::vector<QueuedText> texts;
    for (size_t i = frame * 5; i < frame * 5 + 5 && i < font.queued.size(); ++i) texts.push_back(font.queued[i]);
    return texts;
  }

  static D3DXVECTOR3 LightAt(float now) {
    return {150.0f * std::sin(now * 0.5f), 150.0f, 150.0f * std::cos(now * 0.5f)};
  }

  LONGLONG counter = 0;
  FakeCore core;
  FakeGraphics graphics;
  FakeInput input;
  FakeFont font;
  SampleObjects objects;
  SampleClock clock;
  LogCapture log;
};

TEST_F(SampleLoopTest, AFrameQueuesHelpBannerMarkRateAndLightThenDraws) {
  ASSERT_EQ(Run({0.25}), S_OK);
  ASSERT_EQ(font.queued.size(), 5u);
  const std::vector<QueuedText> texts = TextsOfFrame(0);

  EXPECT_EQ(texts[0].overload, QueuedText::Pixels);
  EXPECT_EQ(texts[0].text, "Press 'F1' for the help");
  EXPECT_EQ(texts[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(texts[0].colour2, 0u);
  EXPECT_EQ(texts[0].size, 16.0f);
  EXPECT_EQ(texts[0].x, 5.0f);
  EXPECT_EQ(texts[0].y, 25.0f);

  EXPECT_EQ(texts[1].overload, QueuedText::Pixels);
  // Nine line breaks, then one line of text.
  EXPECT_EQ(texts[1].text.substr(0, 9), std::string(9, '\n'));
  EXPECT_GT(texts[1].text.size(), 9u);
  EXPECT_EQ(texts[1].text.find('\n', 9), std::string::npos);
  EXPECT_EQ(texts[1].colour, 0xFFFFFF00u);
  EXPECT_EQ(texts[1].size, 15.0f);
  EXPECT_EQ(texts[1].x, 5.0f);
  EXPECT_EQ(texts[1].y, 300.0f);

  EXPECT_EQ(texts[2].overload, QueuedText::Relative);
  EXPECT_EQ(texts[2].text, "x");
  EXPECT_EQ(texts[2].colour, 0x55FFFF00u);
  EXPECT_EQ(texts[2].colour2, 0x77FFDDFFu);
  EXPECT_EQ(texts[2].size, 0.1f);
  EXPECT_EQ(texts[2].x, 0.45f);
  EXPECT_EQ(texts[2].y, 0.45f);

  EXPECT_EQ(texts[3].overload, QueuedText::Pixels);
  EXPECT_EQ(texts[3].text, "FPS=0.00");
  EXPECT_EQ(texts[3].colour, 0xFFFFFF00u);
  EXPECT_EQ(texts[3].colour2, 0x77000000u);
  EXPECT_EQ(texts[3].size, 20.0f);
  EXPECT_EQ(texts[3].x, 0.0f);
  EXPECT_EQ(texts[3].y, 0.0f);
  for (int i : {0, 1, 2, 3}) {
    EXPECT_EQ(texts[i].dirX, 1.0f) << i;
    EXPECT_EQ(texts[i].dirY, 0.0f) << i;
  }

  // The light circles at height 150, and the "O" marks where it is.
  D3DXVECTOR3 light = LightAt(10.25f);
  ASSERT_EQ(graphics.lightPositions.size(), 1u);
  EXPECT_FLOAT_EQ(graphics.lightPositions[0].x, light.x);
  EXPECT_FLOAT_EQ(graphics.lightPositions[0].y, 150.0f);
  EXPECT_FLOAT_EQ(graphics.lightPositions[0].z, light.z);
  EXPECT_EQ(texts[4].overload, QueuedText::World);
  EXPECT_EQ(texts[4].text, "O");
  EXPECT_EQ(texts[4].colour, 0xFFFFFFFFu);
  EXPECT_EQ(texts[4].size, 20.0f);
  EXPECT_FLOAT_EQ(texts[4].position.x, light.x);
  EXPECT_FLOAT_EQ(texts[4].position.y, light.y);
  EXPECT_FLOAT_EQ(texts[4].position.z, light.z);
  EXPECT_EQ(texts[4].direction.x, 1.0f);
  EXPECT_EQ(texts[4].down.y, -1.0f);

  // The scene runs at 0.8 times real time.
  ASSERT_EQ(graphics.frameTimes.size(), 1u);
  EXPECT_FLOAT_EQ(graphics.frameTimes[0], 0.2f);
  EXPECT_EQ(clock.renderedFrames, 1u);
  EXPECT_EQ(graphics.cameraCalls, 1);
}

TEST_F(SampleLoopTest, TheFullHelpTextIsShownWhileAskedFor) {
  TheSampleState().helpShown = true;
  ASSERT_EQ(Run({0.25}), S_OK);
  ASSERT_FALSE(font.queued.empty());
  EXPECT_EQ(font.queued[0].text.substr(0, 16), "Controls :\n'S' f");
}

TEST_F(SampleLoopTest, TheFrameRateTextChangesAtMostOnceASecond) {
  // Frames at 10.25, 10.5, 10.75, 11.0 (a second after the start: 4 frames
  // in 1 s), 11.25, 11.5, 11.75 and 12.5 (4 frames since 11.0, in 1.5 s).
  ASSERT_EQ(Run({0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.75}), S_OK);
  const char* expected[] = {"FPS=0.00", "FPS=0.00", "FPS=0.00", "FPS=4.00",
                            "FPS=4.00", "FPS=4.00", "FPS=4.00", "FPS=2.66"};
  for (size_t frame = 0; frame < 8; ++frame) {
    EXPECT_EQ(TextsOfFrame(frame)[3].text, expected[frame]) << "frame " << frame;
  }
  EXPECT_EQ(clock.renderedFrames, 8u);
}

// Once running, a frame allocates nothing: the sample makes its texts once
// and writes the frame rate and the help text into buffers it keeps, also
// when the rate changes and when the help is hidden again.
TEST_F(SampleLoopTest, AFrameOfTheSamplesTextsAllocatesNothing) {
  font.record = false;
  graphics.lightPositions.reserve(8);
  graphics.frameTimes.reserve(8);
  std::vector<std::size_t> counts;
  counts.reserve(8);
  ASSERT_EQ(Run({0.25, 0.25, 1.0, 0.25, 0.25},
                [&](size_t iteration) {
                  TheSampleState().helpShown = iteration < 3;
                  counts.push_back(AllocationCount());
                }),
            S_OK);
  ASSERT_EQ(counts.size(), 5u);
  EXPECT_EQ(font.calls, 5u * 5u);
  // The first frame makes the texts; each later one (the rate is new in the
  // third, the help hidden from the fourth) allocates nothing.
  for (size_t frame = 1; frame + 1 < counts.size(); ++frame) {
    EXPECT_EQ(counts[frame + 1] - counts[frame], 0u) << "frame " << frame;
  }
}

TEST_F(SampleLoopTest, AnInactiveApplicationOnlyPumpsAndTheNextFrameTakesTheWholeTime) {
  ASSERT_EQ(
      Run({0.25, 1.0, 1.0, 1.0, 0.25}, [this](size_t iteration) { core.active = iteration == 0 || iteration == 4; }),
      S_OK);
  EXPECT_EQ(font.queued.size(), 10u);
  EXPECT_EQ(graphics.cameraCalls, 2);
  EXPECT_EQ(graphics.lightPositions.size(), 2u);
  ASSERT_EQ(graphics.frameTimes.size(), 2u);
  EXPECT_FLOAT_EQ(graphics.frameTimes[1], 3.25f * 0.8f);
  EXPECT_EQ(clock.renderedFrames, 2u);
}

TEST_F(SampleLoopTest, AFrozenLightIsNotSetAndItsMarkStaysPut) {
  ASSERT_EQ(Run({0.25, 0.25, 0.25, 0.25},
                [](size_t iteration) {
                  if (iteration == 2) TheSampleState().lightMoving = false;
                }),
            S_OK);
  ASSERT_EQ(graphics.lightPositions.size(), 2u);
  D3DXVECTOR3 last = graphics.lightPositions[1];
  for (size_t frame : {2u, 3u}) {
    const QueuedText mark = TextsOfFrame(frame)[4];
    EXPECT_EQ(mark.text, "O");
    EXPECT_EQ(mark.position.x, last.x) << "frame " << frame;
    EXPECT_EQ(mark.position.z, last.z) << "frame " << frame;
  }
}

TEST_F(SampleLoopTest, AFailureEndsTheLoopWithOneErrorEntryAndEscapeWithNone) {
  struct Case {
    const char* name;
    HRESULT* result;  // the call made to fail from the second iteration on
    HRESULT failure;
    HRESULT loopResult;
    bool errorEntry;  // "Error in the Main Loop"
  };
  const Case cases[] = {
      {"Update", &core.updateResult, TSE_SUBFUNCTION, TSE_SUBFUNCTION, true},
      {"SetLight", &graphics.lightResult, E_INVALIDARG, E_INVALIDARG, true},
      {"UpdateAndRender", &graphics.frameResult, D3DERR_DRIVERINTERNALERROR, D3DERR_DRIVERINTERNALERROR, true},
      // InputProcess hands back SetCamera's failure, which ends the loop as Escape does.
      {"SetCamera", &graphics.cameraResult, E_INVALIDARG, S_OK, false},
  };
  for (const Case& c : cases) {
    SetUp();
    core = FakeCore();
    graphics = FakeGraphics();
    input = FakeInput();
    clock = SampleClock();
    log.Clear();
    ASSERT_EQ(Run({0.25, 0.25, 0.25},
                  [&](size_t iteration) {
                    if (iteration == 1) *c.result = c.failure;
                  }),
              c.loopResult)
        << c.name;
    EXPECT_EQ(clock.renderedFrames, 1u) << c.name;
    EXPECT_EQ(log.Count("[main()] Error : \"Called function return "), c.errorEntry ? 1 : 0) << c.name;
    EXPECT_EQ(log.Count("Msg : 'Error in the Main Loop'"), c.errorEntry ? 1 : 0) << c.name;
  }
}

}  // namespace
