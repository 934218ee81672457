/*
 * Runs the demo from creating its objects to releasing them. Start-up fills SampleObjects step by
 * step, so a failure leaves a partly filled set that SampleRelease can still take apart. Each pass
 * of the main loop updates the core and, while the program is active, draws a frame: input first,
 * because it completes the help text and options, then the texts, the light and the rendering. The
 * clock advances only after a frame has rendered, and shutdown computes the average rate from it.
 * Camera and options live in the SampleState shared with InputProcess.
 */
#include "sample/Sample.h"

#include <cmath>
#include <cstdio>

#include "core/GetTime.h"
#include "core/ICore.h"
#include "core/IModel.h"
#include "core/LogScope.h"
#include "font/IFont.h"
#include "graphics/IGraphics.h"
#include "input/IInput.h"
#include "input/InputDevices.h"
#include "platform/d3d9/Direct3D9.h"
#include "sample/InputProcess.h"
#include "sample/SampleState.h"

namespace {

constexpr char kLogSource[] = "main";

// "FPS=" and the rate, cut to eight characters: FPS=59.8. Written into the
// String in place, whose buffer is kept from frame to frame.
void FrameRateText(float fps, String* out) {
  char text[64];
  std::snprintf(text, sizeof text, "FPS=%f", static_cast<double>(fps));
  // %f prints six decimals, so a finite rate gives at least 12 characters and index 8 falls inside
  // the text. A rate of 123.456 becomes "FPS=123.".
  text[8] = 0;
  *out = text;
}

// Drops every reference still counted on the core, not just the demo's own, so nothing may use the
// core afterwards.
void ReleaseToZero(ICore* core) {
  while (core->Release() != 0) {
  }
}

// Each step uses what earlier ones made, so the order matters. An early return leaves the finished
// objects in o for the caller to release.
HRESULT StartUpSteps(LogScope& scope, SampleObjects& o) {
  SampleState& state = TheSampleState();
  scope.Log(LogType::Info, "Create Core Engine...", TS_AT);
  HRESULT hr = CreateCore(&o.core);
  if (FAILED(hr)) return hr;
  if (FAILED(hr = o.core->Init(nullptr, "Tessaront Sample", 640, 480))) return hr;

  scope.Log(LogType::Info, "Create Graphics Engine...", TS_AT);
  if (FAILED(hr = o.core->CreateGraphics(&o.graphics))) return hr;
  ScreenMode mode = {1, 640, 480, 16, 24, 8};
  if (FAILED(hr = o.graphics->SetScreenMode(&mode))) return hr;
  // Brings lookAt to one unit from the eye, because camera moves scale with that distance. The
  // initial points are about 472 units apart, so a single step of 10 would otherwise jump some
  // 4,700 units.
  D3DXVECTOR3 direction = {state.lookAt.x - state.eye.x, state.lookAt.y - state.eye.y, state.lookAt.z - state.eye.z};
  D3DXVec3Normalize(&direction, &direction);
  state.lookAt = {state.eye.x + direction.x, state.eye.y + direction.y, state.eye.z + direction.z};
  if (FAILED(hr = o.graphics->SetCamera(&state.eye, &state.lookAt, &state.worldUp))) return hr;
  if (FAILED(hr = o.graphics->SetLightning(true, 0xFF505050))) return hr;
  if (FAILED(hr = o.graphics->SetStencilShadow(state.useStencilShadow))) return hr;

  scope.Log(LogType::Info, "Create Input Engine...", TS_AT);
  if (FAILED(hr = o.core->CreateInput(&o.input))) return hr;
  unsigned created = 0;
  const unsigned wanted = InputDevices::Keyboard | InputDevices::Mouse;
  if (FAILED(hr = o.input->UseDevices(wanted, &created))) return hr;
  // A missing device is only logged; start-up goes on with those that were created.
  if (created != wanted) scope.Log(LogType::Info, "IInput failed to create all devices", TS_AT);

  scope.Log(LogType::Info, "Create Geometries...", TS_AT);
  if (FAILED(hr = o.core->CreateObject("3ds", "./data/park.3ds", &o.scene))) return hr;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // CreateObject hands back an IObject, and these casts down to IModel are unchecked: they rely on
  // the "3ds" type being a model. Frame treats the font likewise.
  static_cast<IModel*>(static_cast<IGeometry*>(o.scene))->SetMatrix(identity);
  return o.core->CreateObject("font", "./data/lucida_console_512.tga", &o.font);
}

// The texts the loop queues every frame, made once: the font copies them into
// buffers it keeps, so a frame's texts allocate nothing.
struct FrameTexts {
  String banner{"\n\n\n\n\n\n\n\n\nTessaront: stencil shadows"};
  String helpHint{"Press 'F1' for the help"};
  String mark{"x"};
  String lightMark{"O"};
  String frameRate;  // rewritten every frame
};

// The frame rate shown on screen, recomputed at most once a second.
struct FrameRate {
  float lastTime = 0.0f;
  // Counts the frames since lastTime. Until the first second has passed fps stays 0, and the
  // screen shows "FPS=0.00".
  float frames = 0.0f;
  float fps = 0.0f;
};

// One active frame. A failure of the light or the frame is returned; *quit
// says the user ended the program (Escape), which is no error.
HRESULT Frame(SampleObjects& o, SampleClock& clock, D3DLIGHT9& light, FrameTexts& texts, FrameRate& rate, bool* quit) {
  SampleState& state = TheSampleState();
  IFont* font = static_cast<IFont*>(static_cast<IGeometry*>(o.font));
  // Starts the text afresh, since InputProcess appends to it.
  state.helpText = "Controls :";
  *quit = FAILED(InputProcess(o.input, o.graphics, nullptr));
  if (*quit) return S_OK;

  // Has to follow InputProcess, which finishes helpText and may flip helpShown.
  font->UpdateAndRender(state.helpShown ? state.helpText : texts.helpHint, 0xFFFFFFFF, 0, 16u, 5u, 25u, 1.0f, 0.0f);
  font->UpdateAndRender(texts.banner, 0xFFFFFF00, 0, 15u, 5u, 300u, 1.0f, 0.0f);
  font->UpdateAndRender(texts.mark, 0x55FFFF00, 0x77FFDDFF, 0.1f, 0.45f, 0.45f, 1.0f, 0.0f);

  rate.frames += 1.0f;
  float now = static_cast<float>(GetTime());
  if (rate.lastTime + 1.0f <= now) {
    // Divides by the time that really passed, which is at least about a second and so never zero:
    // 90 frames in 1.5 s give 60.
    rate.fps = rate.frames / (now - rate.lastTime);
    rate.lastTime = now;
    rate.frames = 0.0f;
  }
  FrameRateText(rate.fps, &texts.frameRate);
  font->UpdateAndRender(texts.frameRate, 0xFFFFFF00, 0x77000000, 20u, 0u, 0u, 1.0f, 0.0f);

  if (state.lightMoving) {
    // Half a radian per second, so a circle takes about 12.6 s. The angle comes from the clock and
    // is not accumulated, so a light that was frozen jumps to where it would have been by now.
    float angle = now * 0.5f;
    light.Position = {150.0f * std::sin(angle), 150.0f, 150.0f * std::cos(angle)};
    HRESULT hr = o.graphics->SetLight(0, true, &light);
    if (FAILED(hr)) return hr;
  }
  // While the light is frozen, the caller's struct still holds its last position, and the mark
  // stays there.
  D3DXVECTOR3 position = {light.Position.x, light.Position.y, light.Position.z};
  font->UpdateAndRender(texts.lightMark, 0xFFFFFFFF, 0, 20.0f, position, D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, -1, 0));

  IDirect3DDevice9* device = o.graphics->GetDevice();
  // Set every frame, so a wireframe toggle takes effect in the frame that read the key.
  if (device) device->SetRenderState(D3DRS_FILLMODE, state.wireframe ? D3DFILL_WIREFRAME : D3DFILL_SOLID);

  // Passes the time since the last drawn frame, scaled by 0.8. Inactive passes do not advance
  // lastFrameTime, so the first frame after a 10 s pause passes on about 8.
  HRESULT hr = o.graphics->UpdateAndRender((now - clock.lastFrameTime) * 0.8f);
  if (FAILED(hr)) return hr;
  clock.lastFrameTime = now;
  clock.renderedFrames += 1;
  return S_OK;
}

}  // namespace

D3DLIGHT9 SampleLight() {
  // Zeroes the fields not set below. With Attenuation1 and Attenuation2 at 0 and Attenuation0 at
  // 1, the light does not fade with distance inside its range.
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {0.7f, 0.7f, 0.7f, 1.0f};
  light.Specular = {0.3f, 0.3f, 0.3f, 1.0f};
  light.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Range = 1000.0f;
  light.Attenuation0 = 1.0f;
  return light;
}

HRESULT SampleStartUp(SampleObjects& objects) {
  LogScope scope(nullptr, "main()");
  HRESULT hr = StartUpSteps(scope, objects);
  if (FAILED(hr)) scope.CheckResult("Initialisation of Tessaront failed", TS_AT, hr);
  return hr;
}

HRESULT SampleMainLoop(SampleObjects& o, SampleClock& clock, const std::function<void(unsigned)>& beforeFrame) {
  LogScope scope(nullptr, "main()");
  FrameTexts texts;
  scope.Log(LogType::Info, "Main Loop...", TS_AT);
  D3DLIGHT9 light = SampleLight();
  float now = static_cast<float>(GetTime());
  // The clock and the rate start from one reading taken after start-up, so loading time counts
  // towards neither the average nor the first frame's step.
  clock.startTime = clock.lastFrameTime = now;
  FrameRate rate;
  rate.lastTime = now;

  HRESULT error = S_OK;
  while (o.core->IsRunning()) {
    // Also runs on inactive passes, so it can see the same frame count several times.
    if (beforeFrame) beforeFrame(clock.renderedFrames);
    HRESULT hr = o.core->Update();
    if (FAILED(hr)) {
      error = hr;
      break;
    }
    // Update has to run even when inactive, as this loop has no other call through which the core
    // could become active again.
    if (!o.core->IsActive()) continue;
    bool quit = false;
    hr = Frame(o, clock, light, texts, rate, &quit);
    // Escape leaves error at S_OK, so the loop ends without logging a failure.
    if (quit) break;
    if (FAILED(hr)) {
      error = hr;
      break;
    }
  }
  if (FAILED(error)) scope.CheckResult("Error in the Main Loop", TS_AT, error);
  return error;
}

// The core goes last, after the objects it created. Clearing the struct makes a second call
// harmless.
void SampleRelease(SampleObjects& o) {
  if (o.scene) o.scene->Release();
  if (o.font) o.font->Release();
  if (o.graphics) o.graphics->Release();
  if (o.input) o.input->Release();
  if (o.core) ReleaseToZero(o.core);
  o = SampleObjects();
}

void SampleShutDown(SampleObjects& objects, const SampleClock& clock) {
  LogScope scope(nullptr, "main()");
  float elapsed = clock.lastFrameTime - clock.startTime;
  // Both times are equal when no frame was drawn, and the average is then 0 instead of a division
  // by zero. 600 frames in 10 s give 60.
  double average = elapsed == 0.0f ? 0.0 : static_cast<double>(clock.renderedFrames) / elapsed;
  char text[64];
  std::snprintf(text, sizeof text, "Average FPS == %f", average);
  scope.Log(LogType::Info, text, TS_AT);
  scope.Log(LogType::Info, "End Of the App; Release...", TS_AT);
  SampleRelease(objects);
  scope.Log(LogType::Info, "EOF", TS_AT);
}

int RunSample() {
  SampleObjects objects;
  if (FAILED(SampleStartUp(objects))) {
    SampleRelease(objects);
    return -1;
  }
  SampleClock clock;
  // An error in the loop has already been logged there and does not change the exit code.
  SampleMainLoop(objects, clock);
  SampleShutDown(objects, clock);
  return 0;
}
