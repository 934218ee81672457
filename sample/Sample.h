// The stencil-shadow demo: start-up, main loop and shutdown, driven by main
// and by tests.
#pragma once

#include <functional>

#include "platform/base/WinTypes.h"
#include "platform/d3d9/D3D9Types.h"

class ICore;
class IGraphics;
class IInput;
class IObject;

// What the demo makes, NULL until made.
struct SampleObjects {
  ICore* core = nullptr;
  IGraphics* graphics = nullptr;
  IInput* input = nullptr;
  IObject* scene = nullptr;
  IObject* font = nullptr;
};

// Frames drawn and the clock readings of the main loop, in seconds.
struct SampleClock {
  float startTime = 0.0f;
  float lastFrameTime = 0.0f;
  unsigned renderedFrames = 0;
};

// The demo's point light; the main loop moves it on a circle.
D3DLIGHT9 SampleLight();
// Makes the managers, the park scene and the font; the first failure is
// logged and returned, with what was made left in objects.
HRESULT SampleStartUp(SampleObjects& objects);
// Runs frames until the window closes, Escape or an error; an error is
// logged once, after the loop, and returned. beforeFrame, when given, runs
// before each iteration with the number of frames drawn so far (tests
// script their input there).
HRESULT SampleMainLoop(SampleObjects& objects, SampleClock& clock,
                       const std::function<void(unsigned)>& beforeFrame = nullptr);
// Logs the average frame rate and releases everything, core last.
void SampleShutDown(SampleObjects& objects, const SampleClock& clock);
// Releases what start-up made, each only when it was made.
void SampleRelease(SampleObjects& objects);

// The whole program: -1 when start-up fails, 0 otherwise.
int RunSample();
