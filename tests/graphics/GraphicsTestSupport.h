// Shared pieces of the graphics manager's tests: a window on the SDL backend,
// a model that draws a quad and records the device state at each of its
// calls, and a fixture with a manager whose device is ready and a fake core.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/IModel.h"
#include "core/ObjectImpl.h"
#include "graphics/TSGraphics.h"
#include "platform/d3d9/D3D9TestControl.h"
#include "support/FakeCore.h"
#include "support/LogCapture.h"

// One window for the whole test program, client area 640 x 480.
HWND TestWindow();

// The device state that matters to the frame, taken while a model draws.
struct DeviceSnapshot {
  DWORD cull, lighting, specular, ambient, alphaBlend, srcBlend, destBlend, zWrite, zFunc, stencil, stencilFunc,
      stencilPass, fill;
  bool light0Enabled;
  D3DLIGHT9 light0;
  float enabledLightsAmbient;  // the largest ambient component of any enabled device light
};
DeviceSnapshot TakeSnapshot(IDirect3DDevice9* device);

struct ModelEvent {
  std::string what;    // "<name>.Update", "<name>.Render", "<name>.GetBuffers"
  size_t callLogSize;  // device calls logged before it
  DeviceSnapshot state;
};

// A model with one reference from its creation, holding a square of cells x
// cells quads in the z = 0 plane, its normals towards -z, drawn white; or, as
// a non-caster, a stand-in for text.
class FakeModel final : public ObjectImpl<FakeModel, IModel> {
 public:
  FakeModel(TSGraphics* graphics, std::string name, std::vector<ModelEvent>* events, bool caster = true,
            float halfSize = 1.0f, unsigned cells = 1);
  ~FakeModel();

  const String& GetClassName() override;
  HRESULT Update(float elapsedSeconds) override;
  HRESULT Render() override;
  HRESULT GetCreationParams(String* type, String* command) override;
  HRESULT GetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) override;
  bool IsShadowCaster() override { return caster; }
  HRESULT AddAnimation(unsigned, float) override { return E_FAIL; }
  bool IsAnimationActive(unsigned) override { return false; }
  HRESULT SetMatrix(D3DXMATRIX world) override;
  HRESULT GetMatrix(D3DXMATRIX* out) override;
  HRESULT GetBuffers(GeometryBuffers* out) override;

  // AddGeometry through the manager; destruction undoes every registration.
  HRESULT Register();

  // Runs inside Update and Render, before the result is given back.
  std::function<void()> onUpdate;
  std::function<void()> onRender;
  HRESULT updateResult = S_OK;
  HRESULT renderResult = S_OK;
  float lastElapsed = -1.0f;
  // Whether destruction takes the model out of the manager's list.
  bool removesItself = true;
  bool destroyed = false;
  int registrations = 0;
  VB* vb = nullptr;
  IB* ib = nullptr;

 private:
  friend class ObjectImpl<FakeModel, IModel>;
  void Destroy();
  void Record(const char* what);

  TSGraphics* graphics;
  std::string name;
  std::vector<ModelEvent>* events;
  bool caster;
  D3DXMATRIX world;
  unsigned vertexCount = 0;
  unsigned triangleCount = 0;
};

D3DLIGHT9 PointLight(float x, float y, float z, float red = 1.0f, float green = 1.0f, float blue = 1.0f);

// Device calls of one kind in the call log.
std::vector<d3d9test::CallRecord> CallsOf(d3d9test::Call call);

// A manager with a core, initialised on the test window; SetUp creates the
// device in the sample's screen mode unless a test wants to do it itself.
class GraphicsTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the manager and runs Init; returns Init's result.
  HRESULT MakeManager();
  HRESULT SetMode(uint32_t windowed, uint32_t width, uint32_t height, uint8_t depthBits = 24);
  IDirect3DDevice9* Device() { return graphics->GetDevice(); }
  // Releases the manager now (its destructor's entries go to the log).
  void ReleaseManager();

  virtual bool CreatesDevice() { return true; }

  FakeCore core;
  TSGraphics* graphics = nullptr;
  LogCapture log;
  std::vector<ModelEvent> events;
};
