/*
 * Applies one frame of keyboard and mouse input to the shared SampleState. Both devices are read
 * into local snapshots first, so every step sees the same keys. The toggles and help text come
 * first, then the camera is moved, turned and, if asked, reset; the reset is last so that it
 * overrides the other two. Keys are seen as held or not held, which is why toggles need a repeat
 * clock while movement simply repeats each frame.
 */
#include "sample/InputProcess.h"

#include "core/GetTime.h"
#include "core/IModel.h"
#include "core/LogScope.h"
#include "graphics/IGraphics.h"
#include "graphics/ShadowDebugFlags.h"
#include "input/IInput.h"
#include "input/InputDevices.h"
#include "platform/dinput/DirectInput8.h"
#include "sample/SampleState.h"

namespace {

constexpr float kToggleDelay = 0.5f;
// The steps are per frame, not per second, so camera speed follows the frame rate. The move step
// multiplies the distance from eye to lookAt; the turn step is in radians, about 4 degrees.
constexpr float kMoveStep = 10.0f;
constexpr float kTurnStep = 0.07f;

// DirectInput sets the high bit of a key's byte while the key is down.
bool Down(const KeyboardState& keys, BYTE code) { return (keys[code] & 0x80) != 0; }

// Flips *setting when the key is down and its repeat delay has run out. The
// first sighting only starts the clock, so a first press acts a frame late.
void Toggle(const KeyboardState& keys, BYTE code, ToggleKey& key, float now, bool* setting, bool* flipped) {
  *flipped = false;
  if (!Down(keys, code)) return;
  if (!key.timeSet) {
    key.timeSet = true;
    key.nextToggleTime = static_cast<float>(GetTime());
  }
  if (key.nextToggleTime < now) {
    *setting = !*setting;
    // A key held at 10.0 s flips again only after 10.5 s. Releasing it does not clear the
    // deadline, so a second press at 10.2 s also waits.
    key.nextToggleTime = now + kToggleDelay;
    *flipped = true;
  }
}

D3DXVECTOR3 Plus(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3DXVECTOR3 Scaled(const D3DXVECTOR3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// Appends to helpText without clearing it, so the caller must start the text afresh each frame.
// Each line is written after its toggle and names what the next press would do: while the light
// moves, 'L' offers to freeze it.
void UpdateToggles(const KeyboardState& keys, SampleState& state, IGraphics* graphics, float now) {
  bool flipped = false;
  String& help = state.helpText;

  Toggle(keys, DIK_S, state.toggles[0], now, &state.useStencilShadow, &flipped);
  // The graphics manager is told only on a change. V and P flip global flags directly, and the
  // main loop applies wireframe every frame.
  if (flipped) graphics->SetStencilShadow(state.useStencilShadow);
  help.Append("\n'S' for ").Append(state.useStencilShadow ? "Standard lightning" : "Stencil Shadow");

  Toggle(keys, DIK_L, state.toggles[1], now, &state.lightMoving, &flipped);
  help.Append("\n'L' to ").Append(state.lightMoving ? "" : "un").Append("freeze the light's movement");

  Toggle(keys, DIK_V, state.toggles[2], now, &DrawShadowVolume, &flipped);
  help.Append("\n'V' to ").Append(DrawShadowVolume ? "not " : "").Append("draw the Shadow Volume");

  Toggle(keys, DIK_P, state.toggles[3], now, &DrawPossibleSilhouette, &flipped);
  help.Append("\n'P' to ").Append(DrawPossibleSilhouette ? "not " : "").Append("draw the Possible Silhouette");

  Toggle(keys, DIK_F, state.toggles[4], now, &state.wireframe, &flipped);
  help.Append("\n'F' for ").Append(state.wireframe ? "Solid filling" : "Wireframe filling");

  help.Append("\nFor the camera : Use the arrow keys\n and the Mouse (press the left button)");

  Toggle(keys, DIK_F1, state.toggles[5], now, &state.helpShown, &flipped);
  help.Append("\n'F1' for ").Append(state.helpShown ? "not " : "").Append("showing this help");
}

void MoveCamera(const KeyboardState& keys, SampleState& state) {
  D3DXVECTOR3 direction = {state.lookAt.x - state.eye.x, state.lookAt.y - state.eye.y, state.lookAt.z - state.eye.z};
  bool up = Down(keys, DIK_UP), down = Down(keys, DIK_DOWN);
  // Opposite keys held together cancel out. Eye and lookAt shift by the same vector, so the view
  // direction is kept.
  if (up != down) {
    D3DXVECTOR3 move = Scaled(direction, up ? kMoveStep : -kMoveStep);
    state.eye = Plus(state.eye, move);
    state.lookAt = Plus(state.lookAt, move);
  }
  bool right = Down(keys, DIK_RIGHT), left = Down(keys, DIK_LEFT);
  if (right != left) {
    D3DXVECTOR3 side;
    // Up (0,1,0) crossed with forward (0,0,1) gives (1,0,0), the right-hand side. The result is
    // not normalised: where direction slants against viewUp, the sideways step is shorter than the
    // forward one.
    D3DXVec3Cross(&side, &state.viewUp, &direction);
    D3DXVECTOR3 move = Scaled(side, right ? kMoveStep : -kMoveStep);
    state.eye = Plus(state.eye, move);
    state.lookAt = Plus(state.lookAt, move);
  }
}

void TurnCamera(const KeyboardState& keys, const DIMOUSESTATE& mouse, SampleState& state) {
  if ((mouse.rgbButtons[0] & 0x80) == 0) return;
  D3DXVECTOR3 direction = {state.lookAt.x - state.eye.x, state.lookAt.y - state.eye.y, state.lookAt.z - state.eye.z};
  D3DXMATRIX rotation;
  // Only the sign of the motion counts: a small and a large movement both turn the camera by one
  // step per frame.
  if (mouse.lX != 0) {
    D3DXMatrixRotationAxis(&rotation, &state.viewUp, mouse.lX > 0 ? kTurnStep : -kTurnStep);
    D3DXVec3TransformNormal(&direction, &direction, &rotation);
    state.lookAt = Plus(state.eye, direction);
  }
  if (mouse.lY != 0) {
    // Page Up makes every vertical motion turn the same way.
    float angle = (Down(keys, DIK_PRIOR) || mouse.lY < 0) ? kTurnStep : -kTurnStep;
    D3DXVECTOR3 axis;
    // Uses the direction already turned by the horizontal motion. For forward (0,0,1) and up
    // (0,1,0) the axis is (-1,0,0), about which a positive angle tilts the view upwards.
    D3DXVec3Cross(&axis, &direction, &state.viewUp);
    D3DXMatrixRotationAxis(&rotation, &axis, angle);
    D3DXVec3TransformNormal(&direction, &direction, &rotation);
    // viewUp turns along with the direction to keep the angle between them. Otherwise repeated
    // tilting could bring them into line, and their cross product, the axis, would shrink to zero.
    D3DXVec3TransformNormal(&state.viewUp, &state.viewUp, &rotation);
    state.lookAt = Plus(state.eye, direction);
  }
}

void ResetCameraOnRequest(const KeyboardState& keys, const DIMOUSESTATE& mouse, SampleState& state) {
  bool button = (mouse.rgbButtons[1] | mouse.rgbButtons[2] | mouse.rgbButtons[3]) & 0x80;
  if (!button && !Down(keys, DIK_RETURN) && !Down(keys, DIK_NUMPADENTER)) return;
  // viewUp is restored too, as tilting may have changed it. lookAt lies exactly one unit ahead of
  // the eye, so a move step is 10 units again.
  state.viewUp = {0.0f, 1.0f, 0.0f};
  state.eye = {75.0f, 88.0f, -300.0f};
  state.lookAt = {75.0f, 88.0f, -299.0f};
}

}  // namespace

HRESULT InputProcess(IInput* input, IGraphics* graphics, IModel* skeletalModel) {
  LogScope scope(nullptr, "InputProcess()");
  SampleState& state = TheSampleState();
  KeyboardState keys;
  DIMOUSESTATE mouse;
  // S_FALSE is a success code, so a caller testing with FAILED carries on when a device cannot be
  // read; the state is left as it was.
  if (FAILED(input->GetKeyboardState(keys)) || FAILED(input->GetMouseState(&mouse))) return S_FALSE;
  if (Down(keys, DIK_ESCAPE)) return E_FAIL;

  float now = static_cast<float>(GetTime());
  UpdateToggles(keys, state, graphics, now);

  if (skeletalModel) {
    // There is no repeat clock here: a held key calls AddAnimation every frame.
    if (Down(keys, DIK_SPACE)) skeletalModel->AddAnimation(6, 6.0f);
    if (Down(keys, DIK_LSHIFT) || Down(keys, DIK_LCONTROL) || Down(keys, DIK_RSHIFT) || Down(keys, DIK_RCONTROL)) {
      skeletalModel->AddAnimation(4, 10.0f);
    }
  }

  MoveCamera(keys, state);
  TurnCamera(keys, mouse, state);
  ResetCameraOnRequest(keys, mouse, state);
  // viewUp only steers the moves and turns above; the camera itself is given worldUp, which
  // nothing here changes.
  return graphics->SetCamera(&state.eye, &state.lookAt, &state.worldUp);
}
