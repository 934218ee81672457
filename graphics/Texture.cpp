/*
 * Binds a texture to a device stage and takes it out of its manager's list. Both steps share the
 * record of current resources: Active skips the device call when the texture is already there, and
 * Destroy clears the entry before releasing.
 */
#include "graphics/Texture.h"

#include "core/LogScope.h"
#include "graphics/ResourceCache.h"
#include "graphics/TSGraphics.h"

namespace {
constexpr char kLogSource[] = "tsgraphres";
}

const String& Texture::GetClassName() {
  static const String* className = nullptr;
  return PermanentClassName(className, "Texture");
}

HRESULT Texture::Active(unsigned stage) {
  LogScope scope(this, "Active()");
  if (d3dTexture == nullptr) return scope.Fail("IDirect3DDevice9::SetTexture() failed", TS_AT, D3DERR_INVALIDCALL);
  ResourceCache& current = CurrentResources();
  if (current.texture == d3dTexture) return S_FALSE;
  HRESULT hr = owner->GetDevice()->SetTexture(stage, d3dTexture);
  if (scope.CheckResult("IDirect3DDevice9::SetTexture() failed", TS_AT, hr) < 0) return TSE_SUBFUNCTION;
  // Recorded only after the device accepted the texture, so a refused bind is tried again.
  current.texture = d3dTexture;
  return S_OK;
}

void Texture::Destroy() {
  if (d3dTexture) {
    if (CurrentResources().texture == d3dTexture) CurrentResources().texture = nullptr;
    d3dTexture->Release();
  }
  owner->textures.Remove(*this);
}
