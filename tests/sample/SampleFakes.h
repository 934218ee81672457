// Stand-ins for the managers and objects the demo talks to; the core and the
// graphics manager are the shared fakes.
#pragma once

#include <string>
#include <vector>

#include "core/IModel.h"
#include "core/ObjectImpl.h"
#include "font/IFont.h"
#include "input/IInput.h"
#include "input/InputDevices.h"
#include "platform/d3dx/D3DXMath.h"
#include "platform/dinput/DirectInput8.h"
#include "support/FakeCore.h"
#include "support/FakeGraphics.h"

// Hands out whatever keys and mouse state the test has set. The state persists between frames
// until the test changes it, so a key stays held without being pressed again.
class FakeInput final : public ObjectImpl<FakeInput, IInput> {
 public:
  const String& GetClassName() override { return PermanentClassName(name, "FakeInput"); }
  HRESULT UseDevices(unsigned, unsigned*) override { return S_OK; }
  // The caller's buffer must hold 256 bytes. It is filled even when a failure is returned, so a
  // caller that ignored the result would see the keys as usual.
  HRESULT GetKeyboardState(BYTE* state) override {
    for (int i = 0; i < 256; ++i) state[i] = keys[i];
    return keyboardResult;
  }
  HRESULT GetMouseState(DIMOUSESTATE* state) override {
    *state = mouse;
    return mouseResult;
  }
  HRESULT GetJoystickState(DIJOYSTATE*) override { return E_FAIL; }
  HRESULT Init(ICore*, HINSTANCE, HWND) override { return S_OK; }
  HRESULT SetActive(bool) override { return S_OK; }

  // DirectInput marks a held key with the high bit, 0x80. The key stays down until Press is called
  // with false.
  void Press(BYTE code, bool down = true) { keys[code] = down ? 0x80 : 0; }

  KeyboardState keys = {};
  DIMOUSESTATE mouse = {};
  // What the two getters return; a test sets one to a failure code to simulate a device that can't
  // be read.
  HRESULT keyboardResult = S_OK;
  HRESULT mouseResult = S_OK;

 private:
  static inline const String* name = nullptr;
};

// One text queued on the font, by whichever overload.
struct QueuedText {
  // Pixels is the overload with integer size and position, Relative the one with floats, World the
  // one placed by 3D vectors.
  enum Overload { Pixels, Relative, World } overload;
  std::string text;
  D3DCOLOR colour, colour2;
  // Pixel values are widened to float to share these fields, so a size of 16 is compared as 16.0f.
  float size, x, y;      // x, y: the 2D position
  float dirX, dirY;      // the 2D direction
  D3DXVECTOR3 position;  // world-space texts only
  D3DXVECTOR3 direction, down;
};

class FakeFont final : public ObjectImpl<FakeFont, IFont> {
 public:
  const String& GetClassName() override { return PermanentClassName(name, "FakeFont"); }
  HRESULT Render() override { return S_OK; }
  HRESULT GetCreationParams(String*, String*) override { return S_OK; }
  HRESULT GetBoundingBox(D3DXVECTOR3*, D3DXVECTOR3*) override { return S_OK; }
  bool IsShadowCaster() override { return false; }
  // Integer size and position select this overload. The check comes before the text is copied, so
  // an unrecorded call doesn't allocate.
  HRESULT UpdateAndRender(const String& text, D3DCOLOR colour, D3DCOLOR colour2, uint32_t size, uint32_t x, uint32_t y,
                          float dirX, float dirY) override {
    if (!Counted()) return S_OK;
    queued.push_back(
        {QueuedText::Pixels, text.GetText(), colour, colour2, float(size), float(x), float(y), dirX, dirY, {}, {}, {}});
    return S_OK;
  }
  HRESULT UpdateAndRender(const String& text, D3DCOLOR colour, D3DCOLOR colour2, float size, float x, float y,
                          float dirX, float dirY) override {
    if (!Counted()) return S_OK;
    queued.push_back({QueuedText::Relative, text.GetText(), colour, colour2, size, x, y, dirX, dirY, {}, {}, {}});
    return S_OK;
  }
  HRESULT UpdateAndRender(const String& text, D3DCOLOR colour, D3DCOLOR colour2, float size, D3DXVECTOR3 position,
                          D3DXVECTOR3 direction, D3DXVECTOR3 down) override {
    if (!Counted()) return S_OK;
    // The four zeros fill the 2D position and direction, which have no meaning for a text in the
    // world.
    queued.push_back({QueuedText::World, text.GetText(), colour, colour2, size, 0, 0, 0, 0, position, direction, down});
    return S_OK;
  }
  // The three measuring calls report success but leave their outputs unwritten, so code that
  // relies on measured sizes can't be tested with this fake.
  HRESULT GetExtendText2D(const String&, uint32_t, float, float, uint32_t*, uint32_t*) override { return S_OK; }
  HRESULT GetExtendText2DScaled(const String&, float, float, float, float*, float*) override { return S_OK; }
  HRESULT GetExtendText3D(const String&, float, D3DXVECTOR3, D3DXVECTOR3, D3DXVECTOR3*) override { return S_OK; }

  // Kept in call order and never cleared here, so texts from several frames follow one another and
  // a test has to split them itself.
  std::vector<QueuedText> queued;
  unsigned calls = 0;
  bool record = true;  // false: the texts are only counted, so the fake allocates nothing

 private:
  // Counts a call; true when its text is to be recorded.
  bool Counted() {
    // Counted before the switch is looked at, so the number is right even when nothing is
    // recorded.
    ++calls;
    return record;
  }

  static inline const String* name = nullptr;
};

// A skeletal model that records the animations it is asked to play.
class FakeModel final : public ObjectImpl<FakeModel, IModel> {
 public:
  struct Started {
    unsigned id;
    float weight;
    // Exact float comparison is enough, as the weight is stored as passed and compared with
    // literals such as 6.0f.
    bool operator==(const Started& other) const { return id == other.id && weight == other.weight; }
  };

  const String& GetClassName() override { return PermanentClassName(name, "FakeModel"); }
  HRESULT Render() override { return S_OK; }
  HRESULT GetCreationParams(String*, String*) override { return S_OK; }
  HRESULT GetBoundingBox(D3DXVECTOR3*, D3DXVECTOR3*) override { return S_OK; }
  // Each request is stored, repeats included, so a test can tell one start per frame from a single
  // start.
  HRESULT AddAnimation(unsigned id, float weight) override {
    started.push_back({id, weight});
    return S_OK;
  }
  // No animation ever counts as running, however many have been started.
  bool IsAnimationActive(unsigned) override { return false; }
  HRESULT SetMatrix(D3DXMATRIX) override { return S_OK; }
  HRESULT GetMatrix(D3DXMATRIX*) override { return S_OK; }
  // Fails because the fake has no geometry to give.
  HRESULT GetBuffers(GeometryBuffers*) override { return E_FAIL; }

  std::vector<Started> started;

 private:
  // Static, so it is shared by all instances and untouched when one fake is assigned over another.
  static inline const String* name = nullptr;
};
