/*
 * Creates fonts and collects the texts that a later Render draws. CreateFont hands its arguments
 * to Init, which obtains the glyph texture and one vertex buffer for each of the two passes. The
 * three UpdateAndRender overloads draw nothing: they check a text and copy it into queue2D or
 * queue3D, the one taking screen fractions first converting them to pixels. Init has to succeed
 * before that overload is called, because it reads the screen mode through the stored graphics
 * manager.
 */
#include "font/Font.h"

#include <cstring>
#include <new>

#include "core/LogScope.h"
#include "font/FontQuads.h"
#include "graphics/IGraphics.h"
#include "graphics/ScreenMode.h"
#include "graphics/Texture.h"
#include "graphics/VB.h"

namespace {

constexpr char kLogSource[] = "font";

// The length is compared first, so memcmp reads four bytes only from a text that has them. The
// match is exact: "fonts" fails on its length and "Font" on its first byte.
bool IsFontType(const String& type) { return type.GetLength() == 4 && std::memcmp(type.GetText(), "font", 4) == 0; }

// NaN fails every comparison, so each test is written as the accepted range.
bool HasLength(float x, float y) { return x * x + y * y > 0.0f; }
bool HasLength(const D3DXVECTOR3& v) { return v.x * v.x + v.y * v.y + v.z * v.z > 0.0f; }
bool InUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }

}  // namespace

// A null out or an unsupported type returns before *out is touched. Past that point *out ends
// either as a font carrying a reference for the caller or as NULL.
HRESULT CreateFont(const String& type, const String& command, IGraphics* graphics, IObject** out) {
  LogScope scope(nullptr, "CreateFont()");
  if (out == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  if (!IsFontType(type)) return scope.Fail("Unsupported Type", TS_AT, E_FAIL);
  Font* font = new (std::nothrow) Font;
  *out = font;
  if (font == nullptr) return scope.Fail("Not Enough Memory", TS_AT, E_OUTOFMEMORY);
  font->AddRef();
  const HRESULT hr = font->Init(command, graphics);
  if (FAILED(hr)) {
    scope.Log(LogType::Error, type + " '" + command + "' : Init() failed", TS_AT);
    // Deleted directly, whatever its reference count. Init sets the graphics member only on
    // success, so the destructor frees the texture and buffers made so far but leaves the caller's
    // graphics reference alone.
    delete font;
    *out = nullptr;
    return hr;
  }
  return S_OK;
}

HRESULT Font::Init(const String& path, IGraphics* manager) {
  LogScope scope(this, "Init()");
  if (manager == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  if (manager->GetDevice() == nullptr) return scope.Fail("IGraphics return NULL d3dDev", TS_AT, E_FAIL);
  command = path;
  // The first failure returns at once; whatever was created before it stays in its member, where
  // the destructor finds it.
  if (scope.CheckResult("-", TS_AT, manager->CreateTexture(command, &texture)) < 0) return TSE_SUBFUNCTION;
  if (scope.CheckResult("-", TS_AT, manager->CreateVB(kFontVertex2DFvf, kFontVertexCapacity, true, &vb2D)) < 0) {
    return TSE_SUBFUNCTION;
  }
  if (scope.CheckResult("-", TS_AT, manager->CreateVB(kFontVertex3DFvf, kFontVertexCapacity, true, &vb3D)) < 0) {
    return TSE_SUBFUNCTION;
  }
  // Set last, because a non-null graphics makes the destructor release the manager. Set earlier, a
  // failed Init would give up a reference that still belongs to the caller.
  graphics = manager;
  return S_OK;
}

Font::~Font() {
  LogScope scope(nullptr, "Font::Destructor()");
  scope.Log(LogType::Info, "Font '" + command + "' Destroyed", TS_AT);
  // The buffers and the texture go first, while the font still holds its reference to the manager
  // that created them.
  if (vb2D) {
    vb2D->Release();
    vb2D = nullptr;
  }
  if (vb3D) {
    vb3D->Release();
    vb3D = nullptr;
  }
  if (texture) {
    texture->Release();
    texture = nullptr;
  }
  // RemoveGeometry needs the manager alive, so it precedes Release, which may give up the last
  // reference.
  if (graphics) {
    graphics->RemoveGeometry(this);
    graphics->Release();
    graphics = nullptr;
  }
}

const String& Font::GetClassName() {
  static const String* name = nullptr;
  return PermanentClassName(name, "Font");
}

// A font is shared, not copied: the clone is the same object.
HRESULT Font::Clone(IObject** out) {
  LogScope scope(this, "Clone()");
  if (out == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  AddRef();
  *out = this;
  return S_OK;
}

// No command is handled. S_FALSE is a success code, so a caller testing with FAILED sees no error.
HRESULT Font::SendCommand(DWORD /*command*/, DWORD /*argument*/) {
  LogScope scope(this, "SendCommand()");
  return S_FALSE;
}

// Passing the returned pair to CreateFont makes another font from the same texture path. Both
// pointers are checked before either is written.
HRESULT Font::GetCreationParams(String* type, String* path) {
  LogScope scope(this, "GetCreationParams()");
  if (type == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  if (path == nullptr) return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  *type = "font";
  *path = command;
  return S_OK;
}

// Text is drawn over everything, so it has no extent of its own to cull by.
HRESULT Font::GetBoundingBox(D3DXVECTOR3* minimum, D3DXVECTOR3* maximum) {
  *minimum = D3DXVECTOR3(-1e38f, -1e38f, -1e38f);
  *maximum = D3DXVECTOR3(1e38f, 1e38f, 1e38f);
  return S_OK;
}

HRESULT Font::UpdateAndRender(const String& text, D3DCOLOR colour, D3DCOLOR colour2, uint32_t size, uint32_t x,
                              uint32_t y, float dirX, float dirY) {
  LogScope scope(this, "UpdateAndRender()");
  if (text.GetLength() == 0 || size == 0 || !HasLength(dirX, dirY))
    return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  // Next only lends an entry; it joins the queue at Push. Each early return before that leaves the
  // queue as it was, and the next call gets the same entry again.
  TextEntry2D* entry = queue2D.Next();
  if (entry == nullptr) return E_FAIL;
  entry->text = text;
  if (entry->text.GetLength() != text.GetLength()) return E_FAIL;  // the copy could not be allocated
  // Every field is written, since a spare entry still carries the values of an earlier text.
  entry->colour = colour;
  entry->colour2 = colour2;
  entry->size = size;
  entry->x = x;
  entry->y = y;
  entry->dirX = dirX;
  entry->dirY = dirY;
  queue2D.Push();
  return S_OK;
}

// Takes size, x and y as fractions of the screen and leaves the checks on text and direction to
// the pixel overload. On a mode 600 high, size 0.5 becomes 300 pixels, while 0.001 gives 0.6, is
// cut to 0 and is refused there.
HRESULT Font::UpdateAndRender(const String& text, D3DCOLOR colour, D3DCOLOR colour2, float size, float x, float y,
                              float dirX, float dirY) {
  LogScope scope(this, "UpdateAndRender()");
  if (!(size > 0.0f && size <= 1.0f) || !InUnitRange(x) || !InUnitRange(y))
    return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  ScreenMode mode{};
  graphics->GetScreenMode(&mode);
  // Size and y both scale with the height, so text keeps its shape on any mode.
  const auto pixelSize = static_cast<uint32_t>(static_cast<double>(size) * mode.height);
  const auto pixelX = static_cast<uint32_t>(static_cast<double>(x) * mode.width);
  const auto pixelY = static_cast<uint32_t>(static_cast<double>(y) * mode.height);
  IFont* self = this;
  // The uint32_t arguments select the pixel overload; passing the float values on would select
  // this one again.
  if (scope.CheckResult("-", TS_AT,
                        self->UpdateAndRender(text, colour, colour2, pixelSize, pixelX, pixelY, dirX, dirY)) < 0) {
    return TSE_SUBFUNCTION;
  }
  return S_OK;
}

// Size is in world units and has no upper limit. Direction and down are stored as given and
// brought to unit length only when the quads are written.
HRESULT Font::UpdateAndRender(const String& text, D3DCOLOR colour, D3DCOLOR colour2, float size, D3DXVECTOR3 position,
                              D3DXVECTOR3 direction, D3DXVECTOR3 down) {
  LogScope scope(this, "UpdateAndRender()");
  if (text.GetLength() == 0 || !(size > 0.0f) || !HasLength(direction) || !HasLength(down))
    return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  TextEntry3D* entry = queue3D.Next();
  if (entry == nullptr) return E_FAIL;
  entry->text = text;
  if (entry->text.GetLength() != text.GetLength()) return E_FAIL;
  entry->colour = colour;
  entry->colour2 = colour2;
  entry->size = size;
  entry->position = position;
  entry->direction = direction;
  entry->down = down;
  queue3D.Push();
  return S_OK;
}

// The extent queries only check their arguments: nothing in the engine needs
// a text's extent, and they leave their outputs untouched.
HRESULT Font::GetExtendText2D(const String& text, uint32_t size, float dirX, float dirY, uint32_t* width,
                              uint32_t* height) {
  LogScope scope(this, "GetExtendText2D()");
  if (text.GetLength() == 0 || size == 0 || !HasLength(dirX, dirY) || width == nullptr || height == nullptr)
    return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  return S_OK;
}

HRESULT Font::GetExtendText2DScaled(const String& text, float size, float dirX, float dirY, float* width,
                                    float* height) {
  LogScope scope(this, "GetExtendText2DScaled()");
  // Both ends of the size range are excluded here, so a size of exactly 1 is refused.
  if (text.GetLength() == 0 || !(size > 0.0f && size < 1.0f) || !HasLength(dirX, dirY) || width == nullptr ||
      height == nullptr)
    return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  return S_OK;
}

HRESULT Font::GetExtendText3D(const String& text, float size, D3DXVECTOR3 direction, D3DXVECTOR3 down,
                              D3DXVECTOR3* extent) {
  LogScope scope(this, "GetExtendText3D()");
  if (text.GetLength() == 0 || !(size > 0.0f) || !HasLength(direction) || !HasLength(down) || extent == nullptr)
    return scope.Fail("Invalid Call/Param", TS_AT, E_INVALIDARG);
  return S_OK;
}
